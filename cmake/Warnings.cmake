# Warnings for the project's own targets; third-party code is built without them.
function(mobrik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wsign-conversion -Wnon-virtual-dtor -Wold-style-cast)
  if(MOBRIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
