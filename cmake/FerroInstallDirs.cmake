# Where an installed program finds its companions: the adapter directory
# and the manual, each as a path relative to the directory of the programs.
# Relative, so that an installed tree works wherever it lands (a prefix, a
# DESTDIR, the Debian package); the platform layer resolves it against the
# running program's own directory.
file(RELATIVE_PATH FERRO_ADAPTERS_FROM_BIN
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}/ferro")
file(RELATIVE_PATH FERRO_MANUAL_FROM_BIN
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/ferro/FERRO.DOC")
