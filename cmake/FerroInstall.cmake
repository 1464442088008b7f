# What `cmake --install` puts where (GNU directories below the prefix), and
# the Debian package that `cpack -G DEB` makes of the same tree.
install(TARGETS ferro ferrocfg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The archiver and scanner adapters: ferro puts this directory on the PATH
# of the programs it starts.
file(GLOB adapter_scripts ${PROJECT_SOURCE_DIR}/tools/adapters/[A-Z]*)
list(FILTER adapter_scripts EXCLUDE REGEX "\\.md$")
install(PROGRAMS ${adapter_scripts} DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ferro)
install(FILES tools/adapters/adapter_lib.sh DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/ferro)

# The manual ferrocfg shows when the data directory has none of its own.
install(FILES configurator/FERRO.DOC DESTINATION ${CMAKE_INSTALL_DATADIR}/ferro)

# share/doc/ferro, the package name, whatever the project is called.
set(ferro_doc ${CMAKE_INSTALL_DATADIR}/doc/ferro)
install(FILES README.md tools/ferro.toml DESTINATION ${ferro_doc})
install(FILES tools/adapters/README.md DESTINATION ${ferro_doc} RENAME README.adapters.md)
install(FILES tools/examples/ferro.service tools/examples/ferro.timer tools/examples/ferro.cron
              tools/examples/binkd.conf tools/examples/ferro.logrotate
              tools/examples/node.toml
        DESTINATION ${ferro_doc}/examples)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ferro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Ferro maintainers <ferro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FidoNet file-echo processor for TriBBS nodes")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "FidoNet file-echo processor for TriBBS nodes\n ferro imports the TIC files a mailer receives into TriBBS file areas,\n forwards them to downlinks and answers robot netmail; ferrocfg edits\n its data files.")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# As Debian builds its packages: optimised with debug information, the
# installed programs stripped, their symbols in ferro-dbgsym (a .ddeb).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  message(STATUS "The package of a ${CMAKE_BUILD_TYPE} build is no release package")
endif()
# The adapters are shell scripts; unzip and friends are what they call.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "bash")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zip, unzip, arj, unar, arc, lhasa, clamav, perl")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "binkd, crashmail")
include(CPack)

if(FERRO_TESTS)
  # The install tree and a node run from it, and the package (root only).
  add_test(NAME InstalledNode
    COMMAND ${PROJECT_SOURCE_DIR}/tools/install/check_installed_node.sh ${CMAKE_BINARY_DIR})
  add_test(NAME ServiceExamples
    COMMAND ${PROJECT_SOURCE_DIR}/tools/install/check_service_examples.sh
            ${CMAKE_BINARY_DIR}/bin/ferro ${CMAKE_BINARY_DIR}/doc)
  set_tests_properties(InstalledNode ServiceExamples PROPERTIES
    SKIP_RETURN_CODE 77 ENVIRONMENT "LC_ALL=C.UTF-8")
  # A package of sanitizer builds would be nobody's package.
  if(NOT FERRO_SANITIZE)
    add_test(NAME DebianPackage
      COMMAND ${PROJECT_SOURCE_DIR}/tools/install/check_package.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(DebianPackage PROPERTIES
      SKIP_RETURN_CODE 77 ENVIRONMENT "LC_ALL=C.UTF-8")
  endif()
endif()
