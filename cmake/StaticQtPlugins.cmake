# A static Qt (the Qt for Windows of tools/build-windows-qt.sh) links its
# plugins into each program instead of loading them at run time. A program
# gets Windows' platform and native style; the tests also get the offscreen
# platform. No Qt Multimedia plugin: the program only plays sound, through
# QAudioSink and QMediaDevices, which Qt Multimedia's own Windows audio code
# serves; the Windows media plugin would bring Media Foundation's player and
# decoder, which nothing uses (FFmpeg decodes). Does nothing with a shared
# Qt, which finds its plugins itself.
function(quirnel_link_qt_plugins target)
  get_target_property(core_type Qt6::Core TYPE)
  if(NOT core_type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  set(plugins)
  foreach(plugin QWindowsIntegrationPlugin QWindowsVistaStylePlugin ${ARGN})
    if(TARGET Qt6::${plugin})
      list(APPEND plugins Qt6::${plugin})
    endif()
  endforeach()
  qt_import_plugins(${target} INCLUDE ${plugins} EXCLUDE_BY_TYPE multimedia)
endfunction()
