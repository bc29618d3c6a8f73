# The Debian package (scripts/package builds it): the program with its desktop entry, icons and
# metainfo under /usr. The libraries it links are found by dpkg-shlibdeps; what it needs at run time
# without linking it is scripts/packages/run.txt (with the session bus every desktop runs), its
# Depends; what one feature each uses, and says in the window when it is missing, is
# scripts/packages/recommends.txt, its Recommends. scripts/setup installs from the same lists.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brisel)
set(CPACK_PACKAGE_VENDOR "The Brisel developers")
set(CPACK_PACKAGE_CONTACT "The Brisel developers <developers@brisel.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "private AI assistant and self-custody wallet")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Brisel keeps a person's AI conversations and money on their own computer: a
language model that runs on the device (or, on request, in an attested
confidential cloud whose every reply is verified), a self-custody wallet for
EVM networks, Solana and the VESK chain, and tools that join the two. The
assistant may prepare any money move but never carries one out: each becomes
a review that the user approves with the wallet password.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
function(brisel_package_list file variable)
  file(STRINGS "${PROJECT_SOURCE_DIR}/scripts/packages/${file}" lines)
  list(FILTER lines EXCLUDE REGEX "^(#|[ \t]*$)")
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
brisel_package_list(run.txt brisel_run_packages)
brisel_package_list(recommends.txt brisel_recommended_packages)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/scripts/packages/run.txt"
             "${PROJECT_SOURCE_DIR}/scripts/packages/recommends.txt")
list(APPEND brisel_run_packages "default-dbus-session-bus | dbus-session-bus")
list(JOIN brisel_run_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN brisel_recommended_packages ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
include(CPack)
