# A static Qt (the Qt for Windows of tools/build-windows-qt.sh) links its
# plugins into each program instead of loading them at run time. A program
# gets Windows' platform and native style, and the Media Foundation backend
# when Qt Multimedia is there; the tests also get the offscreen platform.
# Does nothing with a shared Qt, which finds its plugins itself.
function(quirnel_link_qt_plugins target)
  get_target_property(core_type Qt6::Core TYPE)
  if(NOT core_type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  set(plugins)
  foreach(plugin QWindowsIntegrationPlugin QWindowsVistaStylePlugin QWindowsMediaPlugin ${ARGN})
    if(TARGET Qt6::${plugin})
      list(APPEND plugins Qt6::${plugin})
    endif()
  endforeach()
  qt_import_plugins(${target} INCLUDE ${plugins})
endfunction()
