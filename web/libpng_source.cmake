# libpng from its Debian source package for the Emscripten build, as PNG::PNG, while the
# tools' PNG codec is written against libpng. Uses fr_zlib of cmake/spng_source.cmake.
fr_source_tree(libpng1.6 png_dir)
set(png_names png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
              pngtrans pngwio pngwrite pngwtran pngwutil)
list(TRANSFORM png_names PREPEND "${png_dir}/")
list(TRANSFORM png_names APPEND ".c")
# The configuration header that libpng's own build would generate, from its prebuilt copy.
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt
               ${CMAKE_BINARY_DIR}/libpng/pnglibconf.h COPYONLY)
add_library(fr_libpng STATIC ${png_names})
target_include_directories(fr_libpng SYSTEM PUBLIC ${png_dir} ${CMAKE_BINARY_DIR}/libpng)
target_compile_options(fr_libpng PRIVATE -w)
target_compile_definitions(fr_libpng PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
target_link_libraries(fr_libpng PUBLIC fr_zlib)
add_library(PNG::PNG ALIAS fr_libpng)
