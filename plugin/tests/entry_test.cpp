// The entry, the two factories and the descriptor, seen through the exported
// clap_entry of the built library.
#include "test_host.h"

#include <gtest/gtest.h>

#include <string>

using namespace testhost;

namespace {

// Asks the exported entry for a factory by id.
const void* factory(const char* id) { return entry().get_factory(id); }

// The entry reports CLAP version 1.1.9.
TEST(Entry, ReportsVersion119) {
  EXPECT_EQ(entry().clap_version.major, 1u);
  EXPECT_EQ(entry().clap_version.minor, 1u);
  EXPECT_EQ(entry().clap_version.revision, 9u);
}

// init and deinit are counted: after two inits and one deinit the same factory is returned, after
// the second deinit none, and a further deinit leaves it that way.
TEST(Entry, FactoryFollowsInitCount) {
  EXPECT_EQ(factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
  ASSERT_TRUE(entry().init("/somewhere/lumentide.clap"));
  const void* first = factory(CLAP_PLUGIN_FACTORY_ID);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(entry().init("/somewhere/lumentide.clap"));
  entry().deinit();
  EXPECT_EQ(factory(CLAP_PLUGIN_FACTORY_ID), first);
  entry().deinit();
  EXPECT_EQ(factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
  entry().deinit();  // unbalanced: nothing happens
  EXPECT_EQ(factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
}

// The descriptor taken inside the scope must still read the same id and features after the scope's
// deinit.
TEST(Entry, RecordsStayValidAfterLastDeinit) {
  const clap_plugin_descriptor_t* desc = nullptr;
  {
    EntryScope scope;
    desc = scope.factory()->get_plugin_descriptor(scope.factory(), 0);
    ASSERT_NE(desc, nullptr);
  }
  // The host may still hold the descriptor after deinit; it reads the same texts.
  EXPECT_STREQ(desc->id, "app.lumentide.plugin");
  EXPECT_STREQ(desc->features[0], "instrument");
}

// Ids match only whole and with exact case. Extra or missing characters, other case, other ids,
// the empty id and null all give no factory.
TEST(Entry, AnswersOnlyWholeKnownIds) {
  EntryScope scope;
  struct Case {
    const char* id;
    bool known;
  };
  const Case cases[] = {
      {"clap.plugin-factory", true},
      {"clap.plugin-factory-info-as-auv2.draft0", true},
      {"clap.plugin-factoryx", false},
      {"clap.plugin-factor", false},
      {"CLAP.PLUGIN-FACTORY", false},
      {"clap.plugin-factory-info-as-auv2.draft0x", false},
      {"clap.plugin-factory-info-as-vst3", false},
      {"clap.preset-discovery-factory/2", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(factory(c.id) != nullptr, c.known) << (c.id ? c.id : "(null)");
  }
}

// There is one plugin, so index 1 gives null. url is non-empty, while manual_url, support_url and
// description are empty strings, never null.
TEST(Entry, Descriptor) {
  EntryScope scope;
  const auto* f = scope.factory();
  EXPECT_EQ(f->get_plugin_count(f), 1u);
  EXPECT_EQ(f->get_plugin_descriptor(f, 1), nullptr);
  const clap_plugin_descriptor_t* d = f->get_plugin_descriptor(f, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->clap_version.major, 1u);
  EXPECT_EQ(d->clap_version.minor, 1u);
  EXPECT_EQ(d->clap_version.revision, 9u);
  EXPECT_STREQ(d->id, "app.lumentide.plugin");
  EXPECT_STREQ(d->name, "Lumentide");
  EXPECT_STREQ(d->vendor, "Kestrelwick");
  ASSERT_NE(d->url, nullptr);
  EXPECT_STRNE(d->url, "");
  ASSERT_NE(d->manual_url, nullptr);
  ASSERT_NE(d->support_url, nullptr);
  ASSERT_NE(d->description, nullptr);
  EXPECT_STREQ(d->manual_url, "");
  EXPECT_STREQ(d->support_url, "");
  EXPECT_STREQ(d->description, "");
  EXPECT_STREQ(d->version, "1.0.0");
  EXPECT_STREQ(d->features[0], "instrument");
  EXPECT_STREQ(d->features[1], "synthesizer");
  EXPECT_STREQ(d->features[2], "stereo");
  // The feature list ends with a null after three entries.
  EXPECT_EQ(d->features[3], nullptr);
}

// The auv2 factory fills in info only for index 0.
TEST(Entry, Auv2Information) {
  EntryScope scope;
  const auto* f = static_cast<const clap_plugin_factory_as_auv2_t*>(factory("clap.plugin-factory-info-as-auv2.draft0"));
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->manufacturer_code, "Kwck");
  EXPECT_STREQ(f->manufacturer_name, "Kestrelwick");
  clap_plugin_info_as_auv2_t info;
  // Filling the struct with 'x' first shows that a failed call leaves it untouched.
  std::memset(&info, 'x', sizeof info);
  EXPECT_FALSE(f->get_auv2_info(f, 1, &info));
  EXPECT_EQ(info.au_type[0], 'x');
  EXPECT_EQ(info.au_subt[4], 'x');
  ASSERT_TRUE(f->get_auv2_info(f, 0, &info));
  EXPECT_STREQ(info.au_type, "aumu");
  EXPECT_STREQ(info.au_subt, "LmTd");
  // A null factory is refused as well.
  EXPECT_FALSE(f->get_auv2_info(nullptr, 0, &info));
}

// Unknown ids fail silently, with nothing written to standard error.
TEST(Entry, CreatePluginChecksIdQuietly) {
  EntryScope scope;
  Host host;
  const auto* f = scope.factory();
  for (const char* id : {"app.lumentide.pluginx", "app.lumentide", "app.lumentide.plugi", "APP.LUMENTIDE.PLUGIN", ""}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(f->create_plugin(f, host.clap(), id), nullptr) << id;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << id;
  }
  const clap_plugin_t* p = f->create_plugin(f, host.clap(), "app.lumentide.plugin");
  ASSERT_NE(p, nullptr);
  // The plugin points at the factory's own descriptor.
  EXPECT_EQ(p->desc, f->get_plugin_descriptor(f, 0));
  p->destroy(p);
}

// Null pointers are reported on standard error with fixed texts.
TEST(Entry, FactoryRefusesNullPointersOnStandardError) {
  EntryScope scope;
  Host host;
  const auto* f = scope.factory();
  struct Case {
    const char* what;
    std::string expected;
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(f->create_plugin(f, nullptr, "app.lumentide.plugin"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[CLAP_PLUGIN_FACTORY_ERROR] Plugin factory method was called with null clap_host "
            "pointer\n");

  const std::string null_factory =
      "[CLAP_PLUGIN_FACTORY_ERROR] Plugin factory method was called with null "
      "clap_plugin_factory pointer\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(f->get_plugin_count(nullptr), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), null_factory);
  testing::internal::CaptureStderr();
  EXPECT_EQ(f->get_plugin_descriptor(nullptr, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), null_factory);
  testing::internal::CaptureStderr();
  EXPECT_EQ(f->create_plugin(nullptr, host.clap(), "app.lumentide.plugin"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), null_factory);
  testing::internal::CaptureStderr();
  // A null id is reported too, but only the message prefix is fixed.
  EXPECT_EQ(f->create_plugin(f, host.clap(), nullptr), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[CLAP_PLUGIN_FACTORY_ERROR] "), std::string::npos);
  // None of these reports go through the host's log.
  EXPECT_TRUE(host.log().empty());
}

}  // namespace
