# The SHA-256 digests of every prepared buffer (scripts/asset-hashes.sh update rewrites them).
add_test(NAME asset_dump_digests
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/asset-hashes.sh check
            ${CMAKE_BINARY_DIR}/sunrise ${SUNRISE_DATA_DIR})
set_tests_properties(asset_dump_digests PROPERTIES TIMEOUT 60)
