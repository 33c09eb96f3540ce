# libspng and zlib as static libraries built from their Debian source packages, for the
# toolchains that have no system copy to link (Emscripten; mingw-w64, where a mingw zlib is
# taken when one is installed). scripts/fetch-sources.sh unpacks the sources into
# build/sources/. Defines fr_spng (and fr_zlib).
set(FR_SOURCES_DIR "${CMAKE_SOURCE_DIR}/build/sources" CACHE PATH
    "Where scripts/fetch-sources.sh unpacked the libraries' sources")

# The one unpacked source tree of a Debian source package, e.g. zlib-1.2.13.dfsg.
function(fr_source_tree package result)
  file(GLOB trees LIST_DIRECTORIES true "${FR_SOURCES_DIR}/${package}-[0-9]*")
  list(FILTER trees EXCLUDE REGEX "\\.(tar\\..*|dsc)$")
  list(LENGTH trees count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one source tree of ${package} in ${FR_SOURCES_DIR}, found "
                        "${count}: run scripts/fetch-sources.sh")
  endif()
  set(${result} "${trees}" PARENT_SCOPE)
endfunction()

if(NOT TARGET fr_zlib)
  if(MINGW)
    find_package(ZLIB QUIET)
  endif()
  if(ZLIB_FOUND)
    add_library(fr_zlib INTERFACE)
    target_link_libraries(fr_zlib INTERFACE ZLIB::ZLIB)
  else()
    fr_source_tree(zlib zlib_dir)
    add_library(fr_zlib STATIC
      ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
      ${zlib_dir}/gzclose.c ${zlib_dir}/gzlib.c ${zlib_dir}/gzread.c ${zlib_dir}/gzwrite.c
      ${zlib_dir}/infback.c ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c
      ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
    target_include_directories(fr_zlib SYSTEM PUBLIC ${zlib_dir})
    # Their code, their warnings: the project's -Werror is for the project's own sources.
    target_compile_options(fr_zlib PRIVATE -w)
    if(NOT WIN32)
      target_compile_definitions(fr_zlib PRIVATE HAVE_UNISTD_H)
    endif()
  endif()
endif()

if(NOT TARGET fr_spng)
  fr_source_tree(libspng spng_dir)
  add_library(fr_spng STATIC ${spng_dir}/spng/spng.c)
  target_include_directories(fr_spng SYSTEM PUBLIC ${spng_dir}/spng)
  target_compile_definitions(fr_spng PUBLIC SPNG_STATIC)
  target_compile_options(fr_spng PRIVATE -w)
  # Its SSE filters need SSE2 and more, which a 32-bit x86 build does not assume.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_definitions(fr_spng PRIVATE SPNG_DISABLE_OPT)
  endif()
  target_link_libraries(fr_spng PUBLIC fr_zlib)
endif()
