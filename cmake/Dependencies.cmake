# Every third-party library comes from Debian's packages; scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(EXPAT REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
# Debian 12's Qt 6.4: the app's state uses QtCore and QtQml; the views Qt Quick and its controls.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core DBus Qml Gui Quick QuickControls2 QuickTest Multimedia WebSockets
             WebEngineQuick WebChannel)

pkg_check_modules(SECP256K1 REQUIRED IMPORTED_TARGET libsecp256k1)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
# The desktop calendar: Evolution Data Server's calendar client.
pkg_check_modules(LIBECAL REQUIRED IMPORTED_TARGET libecal-2.0)
pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET libargon2)
# The X11 window manager's focus request with the time stamp of a second start (the toolkit's own
# uses the stamp of its last event).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
# The Public Suffix List (compiled into libpsl) for the registrable domain of a site.
pkg_check_modules(LIBPSL REQUIRED IMPORTED_TARGET libpsl)
# Attached files: PDF text and page rendering, text recognition and the pictures it reads.
pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
pkg_check_modules(TESSERACT REQUIRED IMPORTED_TARGET tesseract)
pkg_check_modules(LEPTONICA REQUIRED IMPORTED_TARGET lept)

find_library(PAM_LIBRARY pam REQUIRED)
find_path(PAM_INCLUDE_DIR security/pam_appl.h REQUIRED)
add_library(Brisel::pam UNKNOWN IMPORTED)
set_target_properties(Brisel::pam PROPERTIES IMPORTED_LOCATION "${PAM_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${PAM_INCLUDE_DIR}")

if(BRISEL_BUILD_TESTS OR BRISEL_BUILD_BENCH)
  # cpp-httplib is header-only; it serves the local test servers (and the benchmarks' fixtures).
  find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
  add_library(Brisel::httplib INTERFACE IMPORTED)
  set_target_properties(Brisel::httplib PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${HTTPLIB_INCLUDE_DIR}"
                        INTERFACE_COMPILE_DEFINITIONS "CPPHTTPLIB_OPENSSL_SUPPORT")
  target_link_libraries(Brisel::httplib INTERFACE OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
  # Debian builds cpp-httplib as a shared library whose header only declares: link it, with its flags.
  pkg_check_modules(HTTPLIB_PC QUIET IMPORTED_TARGET cpp-httplib)
  if(HTTPLIB_PC_FOUND)
    target_link_libraries(Brisel::httplib INTERFACE PkgConfig::HTTPLIB_PC)
  endif()
endif()

if(BRISEL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
