# The Debian package of the command-line program: tarnis_<version>_<arch>.deb, made by CPack from
# an optimised tree (scripts/package.sh). It holds the install component "tarnis" alone: the
# program, its manual page and its bash completion; its postinst makes the machine's shared job
# counter folder.
set(CPACK_GENERATOR DEB)
# cpack installs what is built and builds nothing itself (scripts/package.sh builds the program and
# its manual page first): otherwise it would build every target of the tree, tests included.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME tarnis)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};tarnis;/")
set(CPACK_STRIP_FILES ON)
# The synopsis and the long description, each line short enough for a terminal.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "marks, QR job number, PDF and HPGL cutting job for SVG sheets")
set(CPACK_PACKAGE_DESCRIPTION
    "tarnis prepares an SVG sticker sheet for print-and-cut: it draws the four
registration marks, issues the next job number from a shared counter and
draws it as a QR code, writes the print copy as a PDF, and writes the
cutting plotter's HPGL job from the sheet's crease and cut layers, measured
from the marks.")
set(TARNIS_PACKAGE_MAINTAINER "Tarnis developers <tarnis@localhost>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNIS_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Depends field from the libraries the program links, as dpkg-shlibdeps finds their packages
# on the building system: the package installs on a system of the same release.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The shared job counter's folder and group, made at installation (cli/CMakeLists.txt names them).
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnis.postinst.in ${CMAKE_BINARY_DIR}/debian/postinst
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# addgroup, for the postinst.
set(CPACK_DEBIAN_PACKAGE_DEPENDS adduser)
include(CPack)
