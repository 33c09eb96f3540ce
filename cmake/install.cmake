# The version, what `cmake --install` puts where, and the Debian package. Included at the end of
# the top-level CMakeLists.txt, when every target exists.
#
# project(... VERSION) is the one place of the version number: the plug-ins' text (through
# fr_version.h), frconv --version and frhost (FR_VERSION), the package and the release archive.
configure_file(${CMAKE_CURRENT_LIST_DIR}/fr_version.h.in ${CMAKE_BINARY_DIR}/generated/fr_version.h
  @ONLY)
target_include_directories(fr_common PUBLIC ${CMAKE_BINARY_DIR}/generated)

include(GNUInstallDirs)
set(FR_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/frplugins)
set(FR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/frconv)

if(TARGET frconv AND NOT FR_FUZZ)
  install(TARGETS frconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Written beside the converter; OPTIONAL while a tree has none yet.
  install(FILES tools/frconv/frconv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
  install(FILES tools/completion/frconv.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME frconv)
endif()

# The plug-in DLLs come from a cross build: FR_PLUGIN_DIR names the folder that holds them
# (e.g. build/cross). Without it the package carries the template and the guides only.
set(FR_PLUGIN_DIR "" CACHE PATH "Folder of a cross build's frsave.dll and frload.dll, to install")
if(FR_PLUGIN_DIR)
  foreach(dll frsave.dll frload.dll)
    if(NOT EXISTS ${FR_PLUGIN_DIR}/${dll})
      message(FATAL_ERROR "FR_PLUGIN_DIR=${FR_PLUGIN_DIR} holds no ${dll}")
    endif()
    install(FILES ${FR_PLUGIN_DIR}/${dll} DESTINATION ${FR_SHARE_DIR})
  endforeach()
endif()
install(FILES samples/format DESTINATION ${FR_SHARE_DIR})
install(FILES docs/guide.md DESTINATION ${FR_DOC_DIR})
install(FILES docs/ja/guide.md DESTINATION ${FR_DOC_DIR}/ja)
# Debian keeps the rights notice of a package as its copyright file.
install(FILES LICENSE DESTINATION ${FR_DOC_DIR} RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "FR plug-in developers")
set(CPACK_PACKAGE_CONTACT "FR plug-in developers <frplugins@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "WonderWitch FR image converter, with the D-Pixed plug-ins frsave and frload")
set(CPACK_PACKAGE_DESCRIPTION
  "frconv converts palette PNG and BMP pictures to WonderWitch Freya Image Resource files (.fr)
and C headers, and FR files back to PNG or BMP, byte for byte as the D-Pixed plug-ins
frsave.dll and frload.dll do. The package also holds the two plug-ins for Windows, the
sample template file named format, and the guides in English and Japanese.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries frconv links (libspng, zlib, the C++ run-time) are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME_PREFIX frconv)
include(CPack)
