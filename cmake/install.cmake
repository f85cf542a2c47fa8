# What `cmake --install` puts under the prefix, by component:
#   library  the component's six layers as static libraries (lib/) and their headers
#            (include/marlowick/<layer>/, included as "<layer>/...")
#   host     the command-line host, bin/marlowick
#   dll      on Windows, marlowick.dll, its debug file and its installer (bin/)
set(MARLOWICK_COMPONENT_LAYERS common diagnostics msproject export sync integration)
foreach(layer ${MARLOWICK_COMPONENT_LAYERS})
  install(TARGETS marlowick_${layer} ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
  install(DIRECTORY ${MARLOWICK_SOURCE_ROOT}/${layer} COMPONENT library
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/marlowick FILES_MATCHING PATTERN "*.hpp")
endforeach()

install(TARGETS marlowick_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT host)

if(TARGET marlowick_dll)
  install(TARGETS marlowick_dll LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dll)
  install(FILES $<TARGET_FILE:marlowick_dll>.debug ${MARLOWICK_MSI}
    DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dll)
endif()
