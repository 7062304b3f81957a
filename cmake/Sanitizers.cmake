# Applies LUMENTIDE_SANITIZE to every target in the tree.
if(LUMENTIDE_SANITIZE)
  add_compile_options(-fsanitize=${LUMENTIDE_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${LUMENTIDE_SANITIZE})
  if(LUMENTIDE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
