# The Debian package: `cpack -G DEB` in the build folder packs what
# `cmake --install` installs, under /usr, into norvane_VERSION_ARCH.deb; its
# Depends line comes from the programs' shared libraries (dpkg-shlibdeps).
# lintian checks it in tests/install/InstallTest.sh.

set(CPACK_PACKAGE_NAME norvane)
set(CPACK_PACKAGE_VENDOR "Norvane developers")
set(CPACK_PACKAGE_HOMEPAGE_URL "${NORVANE_HOMEPAGE}")
# Licensed as NORVANE_LICENSE says; the package's copyright file
# (share/doc/norvane/copyright, packaging/) names it for Debian.
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Norvane finds the IP cameras on the local network by a multicast UDP search
and manages them: IP settings, DHCP and Auto-IP, MAC address, reboot and
factory reset, the web page, and firmware uploads to many cameras at once.
The package holds the desktop program (norvane), the same operations for
scripts (norvane-cli), and a camera simulator for tests and demonstrations
(/usr/lib/norvane/norvane-camsim).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build carries debugging information; the package does not need it.
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NORVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
