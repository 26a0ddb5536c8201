# One place for the language standard, warnings and Qt defines; every target links it.
add_library(rv_common INTERFACE)
target_compile_features(rv_common INTERFACE cxx_std_20)
target_compile_options(rv_common INTERFACE -Wall -Wextra -Wpedantic)
if(ROCKVISOR_WERROR)
  target_compile_options(rv_common INTERFACE -Werror)
endif()
if(ROCKVISOR_FUZZ)
  # The code the fuzz targets reach is instrumented for coverage and checked
  # by the address and undefined-behaviour sanitizers.
  target_compile_options(rv_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(rv_common INTERFACE -fsanitize=address,undefined)
endif()
if(ROCKVISOR_ASAN)
  target_compile_options(rv_common INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                             -fno-omit-frame-pointer)
  target_link_options(rv_common INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(rv_common INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_CONTEXTLESS_CONNECT
  QCUSTOMPLOT_USE_LIBRARY)
target_include_directories(rv_common INTERFACE ${PROJECT_SOURCE_DIR})
