# The Debian package: cpack in the build tree writes packages/quirandel_*.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quirandel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pomeletto <packages@quirandel.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quirandel.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The panes are laid out for Liberation Sans, which the program asks
# fontconfig for by name: in the sans fontconfig gives in its place, DejaVu
# Sans as a rule, the texts still fit but break elsewhere (couplet 1's first
# statement takes three lines). The scan of the libraries appends what it
# finds to this.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
# Loaded while the program runs, so the shared-library scan cannot see them:
# libdbus-1 for screen readers and the desktop portal, when the desktop's
# buses are there; libXrandr, after the first frame, to follow changes of the
# screens. Without either the program runs as before, with nothing on the bus
# or the screens as they were at start.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdbus-1-3, libxrandr2")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "identify Lithops succulents with a dichotomous key
Quirandel helps a grower find out which species a Lithops plant (a living
stone) belongs to. It walks a dichotomous key, written in Italian: it shows
two contrasting statements about the plant, such as the colour of the leaves,
the translucent dots, the window and its islands, the fissure or the flower,
and the user presses the button beside the one that matches the plant, pair
after pair, until a choice names the species.
.
An About window explains the key and defines the botanical terms it uses.")
include(CPack)
