# Every library Hearthline calls, found once for all targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pango cairo)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(VIPS REQUIRED IMPORTED_TARGET vips-cpp)
pkg_check_modules(SPEEX REQUIRED IMPORTED_TARGET speex)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(AV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
# libqrencode: the QR codes the stand-in draws.
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus opusfile)
# libmosquitto: the instant-messaging library's MQTT client (hl_im only).
pkg_check_modules(MOSQUITTO REQUIRED IMPORTED_TARGET libmosquitto)
if(HL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(HL_BENCH)
  find_package(benchmark REQUIRED)
endif()
# msgpack-cxx (header-only): the instant-messaging payload and message archive.
find_path(MSGPACK_INCLUDE_DIR msgpack.hpp REQUIRED)
# litehtml: the web view's HTML and CSS layout engine (kit_web only). Debian ships no
# pkg-config file for it, and its CMake package names no headers for the shared
# library, so it is found by its files.
find_path(LITEHTML_INCLUDE_DIR litehtml/litehtml.h REQUIRED)
find_library(LITEHTML_LIBRARY litehtml REQUIRED)
find_library(GUMBO_LIBRARY gumbo REQUIRED)
add_library(litehtml::litehtml UNKNOWN IMPORTED)
set_target_properties(litehtml::litehtml PROPERTIES
  IMPORTED_LOCATION ${LITEHTML_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${LITEHTML_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES ${GUMBO_LIBRARY})
