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

# Who answers for the package: its Maintainer field, the copyright file's contact and the
# changelog's signature.
set(FR_MAINTAINER "FR プラグイン開発チーム <frplugins@example.org>" CACHE STRING
  "Name and mail address of the package's maintainer")

# The man pages (English, and Japanese under the same name in the ja tree) and the changelog
# as Debian keeps them: compressed with gzip -9n (no name, no time), so that the same sources
# give the same bytes.
set(FR_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
configure_file(cmake/debian/changelog ${FR_PACKAGE_FILES}/changelog @ONLY)
configure_file(cmake/debian/copyright.in ${FR_PACKAGE_FILES}/copyright @ONLY)
set(FR_COMPRESSED)
foreach(pair "tools/frconv/frconv.1=${FR_PACKAGE_FILES}/frconv.1.gz"
    "tools/frconv/frconv.ja.1=${FR_PACKAGE_FILES}/ja/frconv.1.gz"
    "${FR_PACKAGE_FILES}/changelog=${FR_PACKAGE_FILES}/changelog.gz")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  if(NOT IS_ABSOLUTE ${source})
    set(source ${CMAKE_SOURCE_DIR}/${source})
  endif()
  get_filename_component(folder ${compressed} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${compressed} COMMAND gzip -9n -c ${source} > ${compressed}
    DEPENDS ${source} VERBATIM)
  list(APPEND FR_COMPRESSED ${compressed})
endforeach()
add_custom_target(fr_package_files ALL DEPENDS ${FR_COMPRESSED})

if(TARGET frconv AND NOT FR_FUZZ)
  # Built with the converter, so that a build of the frconv target alone can be installed.
  add_dependencies(frconv fr_package_files)
  install(TARGETS frconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Stripped on every install, as the package has it (the build tree keeps the symbols).
  if(CMAKE_STRIP)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:frconv>\"
      COMMAND_ERROR_IS_FATAL ANY)")
  endif()
  install(FILES ${FR_PACKAGE_FILES}/frconv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Where man -L ja (or a Japanese locale) finds it.
  install(FILES ${FR_PACKAGE_FILES}/ja/frconv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  install(FILES tools/completion/frconv.bash
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME frconv)
  # File managers learn the FR type and show FR files through frconv decode.
  install(FILES tools/desktop/frconv-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME frconv.xml)
  install(FILES tools/desktop/frconv.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)
endif()

# The plug-in DLLs come from a cross build: FR_PLUGIN_DIR names the folder that holds them
# (e.g. build/cross). Without it the package carries the template and the guides only.
set(FR_PLUGIN_DIR "" CACHE PATH "Folder of a cross build's frsave.dll and frload.dll, to install")
if(FR_PLUGIN_DIR AND NOT IS_ABSOLUTE "${FR_PLUGIN_DIR}")
  # A relative folder is where it was given: the folder that cmake was run in.
  execute_process(COMMAND pwd OUTPUT_VARIABLE FR_INVOKED_IN OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(FR_PLUGIN_DIR "${FR_PLUGIN_DIR}" ABSOLUTE BASE_DIR "${FR_INVOKED_IN}")
  set(FR_PLUGIN_DIR "${FR_PLUGIN_DIR}" CACHE PATH
    "Folder of a cross build's frsave.dll and frload.dll, to install" FORCE)
endif()
if(FR_PLUGIN_DIR)
  foreach(dll frsave.dll frload.dll)
    if(NOT EXISTS ${FR_PLUGIN_DIR}/${dll})
      message(FATAL_ERROR "FR_PLUGIN_DIR=${FR_PLUGIN_DIR} holds no ${dll}")
    endif()
    install(FILES ${FR_PLUGIN_DIR}/${dll} DESTINATION ${FR_SHARE_DIR})
  endforeach()
endif()
install(FILES samples/format DESTINATION ${FR_SHARE_DIR})
# The guides with the dialog's picture that both show.
install(FILES docs/guide.md docs/dialog.png DESTINATION ${FR_DOC_DIR})
install(FILES docs/ja/guide.md DESTINATION ${FR_DOC_DIR}/ja)
# Debian keeps the rights notices of a package in its copyright file, in the machine-readable
# format; the changelog of a native package is changelog.gz.
install(FILES ${FR_PACKAGE_FILES}/copyright ${FR_PACKAGE_FILES}/changelog.gz
  DESTINATION ${FR_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME frconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "FR plug-in developers")
set(CPACK_PACKAGE_CONTACT "${FR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WonderWitch FR image converter and D-Pixed plug-ins")
# Debian's description, after the summary that CPack puts first: lines of at most 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "frconv converts palette PNG and BMP pictures to WonderWitch Freya Image
Resource files (.fr) and C headers, and FR files back to PNG or BMP, byte
for byte as the D-Pixed plug-ins frsave.dll and frload.dll do.
.
The package also holds the two plug-ins for Windows, the sample template
file named format, the guides in English and Japanese, and a thumbnailer
that shows FR files in file managers.")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries frconv links (libspng, zlib, the C++ run-time) are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME_PREFIX frconv)
include(CPack)
