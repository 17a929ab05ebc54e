# The fuzzers, one line each: quorvane_fuzzer(<name> SOURCES <files> [LIBS <targets>]).
# The ctest is fuzz.<name>; its seeds are the files in seeds/<name> of the fuzz
# build, when there are any. SOURCES are relative to tests/fuzz/ or absolute
# (${QUORVANE_SOURCE_DIR}/lib/...); LIBS are targets of the fuzz build: wire_codec,
# Qt6::Core.
quorvane_fuzzer(export_command SOURCES export_command_fuzzer.cpp LIBS wire_codec)
quorvane_fuzzer(sync_command SOURCES sync_command_fuzzer.cpp LIBS wire_codec)
quorvane_fuzzer(export_progress SOURCES export_progress_fuzzer.cpp LIBS wire_codec)
quorvane_fuzzer(sync_progress SOURCES sync_progress_fuzzer.cpp LIBS wire_codec)
quorvane_fuzzer(displacement_record SOURCES displacement_record_fuzzer.cpp LIBS wire_codec)
quorvane_fuzzer(dns_message SOURCES dns_message_fuzzer.cpp ${QUORVANE_SOURCE_DIR}/lib/services/device_discovery/dns_message.cpp)
