# The Debian package (scripts/package builds it): the program with its desktop entry, icons and
# metainfo under /usr. The libraries it links are found by dpkg-shlibdeps; what it talks to or loads
# at run time without linking it is named here: the Secret Service (the keyring), the desktop
# calendar (Evolution Data Server), the QML modules of the window, the toolkit's platform plugins,
# the media framework's decoders for its sounds and film, and the text recognizer's English data.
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
set(brisel_runtime_packages
    gnome-keyring "default-dbus-session-bus | dbus-session-bus" evolution-data-server
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtquick
    qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-window
    qml6-module-qtquick-templates qml6-module-qtquick-shapes qml6-module-qtquick-dialogs
    qml6-module-qtquick-pdf qml6-module-qtmultimedia qml6-module-qtwebengine qml6-module-qtwebchannel
    qt6-qpa-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    tesseract-ocr-eng)
list(JOIN brisel_runtime_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The desktop's own file chooser (through its portal), Wayland windows, colour emoji in chats, and the
# user manager that keeps automation reminders while the program is closed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-xdgdesktopportal-platformtheme, qt6-wayland, fonts-noto-color-emoji, systemd")
include(CPack)
