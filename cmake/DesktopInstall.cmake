# make install (and the Debian package, which installs the same below /usr): the two programs on
# PATH, the program's icons, its desktop entry and the two list-file types; then, when installing
# onto this system, the desktop's databases are refreshed so that it offers the program at once.
set(resources ${CMAKE_SOURCE_DIR}/resources)

install(FILES ${resources}/quernix-lists.xml DESTINATION share/mime/packages)
foreach(size 16 24 32 48 64 128 256)
	install(FILES ${resources}/art/quernix-${size}.png
		DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME quernix.png)
endforeach()
foreach(list imagelist filterlist)
	foreach(icon "16;small" "32;large")
		list(GET icon 0 size)
		list(GET icon 1 suffix)
		install(FILES ${resources}/art/${list}-${suffix}.png
			DESTINATION share/icons/hicolor/${size}x${size}/mimetypes
			RENAME text-x-vnd.Quernix-${list}.png)
	endforeach()
endforeach()

install(CODE "
	set(folder \"\${CMAKE_INSTALL_PREFIX}/${QUERNIX_INSTALL_DIR}\")
	set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
	# The desktop entry names the installed program by its path, known only when installing.
	file(READ \"${resources}/quernix.desktop.in\" entry)
	string(REPLACE \"@PROGRAM@\" \"\${folder}/quernix\" entry \"\${entry}\")
	message(STATUS \"Installing: \${root}/share/applications/quernix.desktop\")
	file(WRITE \"\${root}/share/applications/quernix.desktop\" \"\${entry}\")
	# The programs find their kits and add-ons beside their real path, so PATH gets links.
	file(MAKE_DIRECTORY \"\${root}/bin\")
	foreach(program quernix quernix-batch)
		file(RELATIVE_PATH target \"\${CMAKE_INSTALL_PREFIX}/bin\" \"\${folder}/\${program}\")
		message(STATUS \"Installing: \${root}/bin/\${program} -> \${target}\")
		file(REMOVE \"\${root}/bin/\${program}\")
		file(CREATE_LINK \"\${target}\" \"\${root}/bin/\${program}\" SYMBOLIC)
	endforeach()
	# A package leaves this to the package manager's triggers.
	if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
		set(share \"\${CMAKE_INSTALL_PREFIX}/share\")
		foreach(refresh
				\"update-desktop-database;-q;\${share}/applications\"
				\"update-mime-database;\${share}/mime\"
				\"gtk-update-icon-cache;-q;-f;-t;\${share}/icons/hicolor\")
			list(POP_FRONT refresh tool)
			find_program(tool_path \${tool})
			if(tool_path)
				execute_process(COMMAND \${tool_path} \${refresh} OUTPUT_QUIET ERROR_QUIET)
			endif()
			unset(tool_path CACHE)
			unset(tool_path)
		endforeach()
	endif()
")
