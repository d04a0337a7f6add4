# The server's Debian package, blokkari-server: the program, its manual page,
# the systemd service with its settings and its user, the maintainer scripts
# that enable and start it, and the deployment examples of deploy/. Included
# where the packages are made; it depends only on the libraries the program links.
find_package(PkgConfig REQUIRED)
pkg_get_variable(BLOKKARI_UNIT_DIR systemd systemdsystemunitdir)
pkg_get_variable(BLOKKARI_SYSUSERS_DIR systemd sysusersdir)
if(NOT BLOKKARI_UNIT_DIR OR NOT BLOKKARI_SYSUSERS_DIR)
  message(FATAL_ERROR "The server's package takes its folders from systemd's pkg-config file (Debian: systemd)")
endif()

set(server_documents ${CMAKE_CURRENT_BINARY_DIR}/server)
blokkari_compress(blokkari_server_documents ${server_documents}
  ${CMAKE_CURRENT_LIST_DIR}/blokkari-server.8 ${CMAKE_CURRENT_LIST_DIR}/changelog)

install(TARGETS blokkari-server RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
install(FILES ${server_documents}/blokkari-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
# Files of the system's own folders, outside any prefix: only the package (or an
# install of this component alone) puts them there, never cmake --install --prefix DIR.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/blokkari-server.service DESTINATION ${BLOKKARI_UNIT_DIR}
  COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/blokkari-server.sysusers DESTINATION ${BLOKKARI_SYSUSERS_DIR}
  RENAME blokkari-server.conf COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/blokkari-server.default DESTINATION /etc/default
  RENAME blokkari-server COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${server_documents}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/blokkari-server COMPONENT server)
install(FILES ${CMAKE_SOURCE_DIR}/deploy/blokkari-server@.service ${CMAKE_SOURCE_DIR}/deploy/nginx-blokkari.conf
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/blokkari-server/examples COMPONENT server)

list(APPEND CPACK_COMPONENTS_ALL server)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME blokkari-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "high-score server of the Blokkari puzzle game
Takes the uploads the game's high-score window sends, keeps them in a SQLite
file or a PostgreSQL database that many servers may share, and shows every
table as a web page. It runs as a hardened systemd service under a system
user of its own, on 127.0.0.1:8080 with its scores in /var/lib/blokkari-server.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_LIST_DIR}/conffiles ${CMAKE_CURRENT_LIST_DIR}/postinst
  ${CMAKE_CURRENT_LIST_DIR}/prerm ${CMAKE_CURRENT_LIST_DIR}/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
