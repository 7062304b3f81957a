// The CLAP ABI as the plug-in sees it: the CLAP 1.1 headers of the system, plus
// the three pieces that copy lacks, declared here exactly as the ABI defines
// them: the host log extension, the posix-fd-support extension and the
// AUv2-information factory (draft 0).
#pragma once

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/stream.h>

#include <cstdint>

// ---- clap/ext/log.h ------------------------------------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_LOG[] = "clap.log";

extern "C" {

enum {
   CLAP_LOG_DEBUG = 0,
   CLAP_LOG_INFO = 1,
   CLAP_LOG_WARNING = 2,
   CLAP_LOG_ERROR = 3,
   CLAP_LOG_FATAL = 4,
   // The host broke the protocol.
   CLAP_LOG_HOST_MISBEHAVING = 5,
   // The plug-in broke the protocol (or crashed and recovered).
   CLAP_LOG_PLUGIN_MISBEHAVING = 6,
};
typedef int32_t clap_log_severity;

typedef struct clap_host_log {
   // [thread-safe]
   void(CLAP_ABI *log)(const clap_host_t *host, clap_log_severity severity, const char *msg);
} clap_host_log_t;

}  // extern "C"

// ---- clap/ext/posix-fd-support.h ---------------------------------------------
static CLAP_CONSTEXPR const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

extern "C" {

enum {
   // IO events flags, they can be used to form a mask which describes:
   // - which events you are interested in (register_fd/modify_fd)
   // - which events happened (on_fd)
   CLAP_POSIX_FD_READ = 1 << 0,
   CLAP_POSIX_FD_WRITE = 1 << 1,
   CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t clap_posix_fd_flags_t;

typedef struct clap_plugin_posix_fd_support {
   // This callback is "level-triggered".
   // It means that a writable fd will continuously produce "on_fd()" events;
   // don't forget using modify_fd() to remove the write notification once you're
   // done writing.
   //
   // [main-thread]
   void(CLAP_ABI *on_fd)(const clap_plugin_t *plugin, int fd, clap_posix_fd_flags_t flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support {
   // [main-thread]
   bool(CLAP_ABI *register_fd)(const clap_host_t *host, int fd, clap_posix_fd_flags_t flags);

   // [main-thread]
   bool(CLAP_ABI *modify_fd)(const clap_host_t *host, int fd, clap_posix_fd_flags_t flags);

   // [main-thread]
   bool(CLAP_ABI *unregister_fd)(const clap_host_t *host, int fd);
} clap_host_posix_fd_support_t;

}  // extern "C"

// ---- clap/factory/draft/plugin-info-as-auv2.h -------------------------------
static CLAP_CONSTEXPR const char CLAP_PLUGIN_FACTORY_INFO_AUV2[] =
   "clap.plugin-factory-info-as-auv2.draft0";

extern "C" {

typedef struct clap_plugin_info_as_auv2 {
   char au_type[5];  // four characters and a NUL, e.g. "aumu"
   char au_subt[5];  // four characters and a NUL
} clap_plugin_info_as_auv2_t;

typedef struct clap_plugin_factory_as_auv2 {
   const char *manufacturer_code;  // four characters
   const char *manufacturer_name;
   bool(CLAP_ABI *get_auv2_info)(const struct clap_plugin_factory_as_auv2 *factory,
                                 uint32_t index,
                                 clap_plugin_info_as_auv2_t *info);
} clap_plugin_factory_as_auv2_t;

}  // extern "C"
