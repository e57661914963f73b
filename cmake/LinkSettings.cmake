# Link settings that cut what our programs pay when they start: fewer shared objects to map and
# fewer symbols for the dynamic loader to look up.
#
# --as-needed records a library only when the object uses it, so a library named on a link line
# by a dependency's interface (cups, codecs, ...) is not loaded by programs that never call it;
# -O1 lets the linker shrink the symbol hash tables it writes; the GNU hash style has a Bloom
# filter that makes the loader's misses (most lookups, with dozens of objects in scope) cheap.
add_link_options(LINKER:--as-needed LINKER:-O1 LINKER:--hash-style=gnu)

# A shared library of ours whose every symbol stays exported (the platform library: modules,
# programs and tests call it) but whose own calls bind inside it: no symbol lookups at load for
# them and no PLT calls, and its inline functions stay private to each object that uses them.
function(kx_bind_locally target)
  set_target_properties(${target} PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  target_link_options(${target} PRIVATE LINKER:-Bsymbolic-functions)
endfunction()

# Every program and module of the build may open images through the platform library, which loads
# the codec module (libkxcodecs.so) at run time: building any of them builds the module too.
function(kx_build_with_codecs directory)
  if(NOT TARGET kxcodecs)
    return()
  endif()
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT target STREQUAL "kxcodecs" AND type MATCHES "^(EXECUTABLE|MODULE_LIBRARY)$")
      add_dependencies(${target} kxcodecs)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    kx_build_with_codecs(${subdirectory})
  endforeach()
endfunction()
