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
# Who answers for the package: the Maintainer field, the copyright file's contact and the
# changelog's signature. A shop that builds its own package names itself here.
set(TARNIS_MAINTAINER
    "Tarnis maintainers <maintainers@users.noreply.c-seed-8bc4445c.example>"
    CACHE STRING "The Maintainer field of the Debian package: a name and a mail address")
# The program's own copyright and licence, as the package's copyright file states them (a short
# name, and the text as a DEP-5 field's continuation lines, each starting with a space).
set(TARNIS_PACKAGE_COPYRIGHT "2026 the Tarnis developers"
    CACHE STRING "The Copyright field for the program's own files")
set(TARNIS_PACKAGE_LICENSE "Tarnis"
    CACHE STRING "The short name of the program's own licence")
set(TARNIS_PACKAGE_LICENSE_TEXT
    " The shop's own program: every right is the copyright holder's, and copies are made and\\n passed on only under the terms the holder grants."
    CACHE STRING "The text of the program's own licence, as DEP-5 continuation lines (\\n between)")
string(REPLACE "\\n" "\n" TARNIS_PACKAGE_LICENSE_TEXT "${TARNIS_PACKAGE_LICENSE_TEXT}")
# The changelog's date: the build's SOURCE_DATE_EPOCH when it gives one, so that the package's
# bytes depend on its sources alone.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP TARNIS_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
else()
  set(TARNIS_PACKAGE_DATE "Wed, 16 Dec 2026 00:00:00 +0000")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNIS_MAINTAINER}")

# /usr/share/doc/tarnis: the copyright file (machine-readable, with the licence of every library
# the program links) and the changelog, gzipped without a name or time stamp. A package whose
# version has no Debian revision is native, and its changelog is changelog.gz.
set(tarnis_doc ${CMAKE_BINARY_DIR}/debian/doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnis.copyright.in ${tarnis_doc}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnis.changelog.in ${tarnis_doc}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${tarnis_doc}/changelog RESULT_VARIABLE tarnis_gzip)
if(NOT tarnis_gzip EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the package's changelog")
endif()
install(FILES ${tarnis_doc}/copyright ${tarnis_doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarnis COMPONENT tarnis)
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
