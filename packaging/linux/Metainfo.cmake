# The AppStream metainfo from its template. Software centres fetch the screenshots
# by their web address when they build their catalogue, so the tags exist only
# where the project publishes them: MOBRIK_HOMEPAGE_URL, and
# MOBRIK_SCREENSHOTS_URL, the address under which docs/screenshots/ is published
# as it is. Either empty: that tag is left out.
#   include()d by packaging/CMakeLists.txt, or run as a script:
#   cmake -DTEMPLATE=... -DOUTPUT=... [-DMOBRIK_HOMEPAGE_URL=...] [-DMOBRIK_SCREENSHOTS_URL=...] -P Metainfo.cmake
set(MOBRIK_APP_ID com.halvenox.mobrik)

function(mobrik_write_metainfo template output homepage screenshots)
  set(MOBRIK_METAINFO_URLS "")
  if(homepage)
    set(MOBRIK_METAINFO_URLS "  <url type=\"homepage\">${homepage}</url>\n")
  endif()
  set(MOBRIK_METAINFO_SCREENSHOTS "")
  if(screenshots)
    string(REGEX REPLACE "/+$" "" base "${screenshots}")
    string(CONCAT MOBRIK_METAINFO_SCREENSHOTS
      "  <screenshots>\n"
      "    <screenshot type=\"default\">\n"
      "      <caption>The settings: server, user name, password, minutes between checks, sound</caption>\n"
      "      <image>${base}/linux-form.png</image>\n"
      "    </screenshot>\n"
      "    <screenshot>\n"
      "      <caption>The tray icon after a check that found new mail</caption>\n"
      "      <image>${base}/linux-tray-new-mail.png</image>\n"
      "    </screenshot>\n"
      "  </screenshots>\n")
  endif()
  set(MOBRIK_APP_ID ${MOBRIK_APP_ID})
  configure_file(${template} ${output} @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  mobrik_write_metainfo("${TEMPLATE}" "${OUTPUT}" "${MOBRIK_HOMEPAGE_URL}"
                        "${MOBRIK_SCREENSHOTS_URL}")
endif()
