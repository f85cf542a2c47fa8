# The layers of the tree and what each may include: the layers directly beneath it, each its own
# library (src/CMakeLists.txt links each layer to exactly these), and the same table is what
# tests/check_layers.cmake holds every include of src/ to. docs/building.md draws the graph.
#
# MARLOWICK_BELOW_<layer>: the layers <layer> includes and links, its own not named.
set(MARLOWICK_LAYERS common diagnostics msproject export sync integration input sim cli com)
set(MARLOWICK_BELOW_common "")
set(MARLOWICK_BELOW_diagnostics common)
set(MARLOWICK_BELOW_msproject common diagnostics)
set(MARLOWICK_BELOW_export common diagnostics msproject)
set(MARLOWICK_BELOW_sync common diagnostics msproject)
set(MARLOWICK_BELOW_integration common diagnostics msproject export sync)
set(MARLOWICK_BELOW_input common)
set(MARLOWICK_BELOW_sim common msproject input)
set(MARLOWICK_BELOW_cli common diagnostics msproject integration input sim)
set(MARLOWICK_BELOW_com common diagnostics msproject integration)

# The rooms of the simulated application. They reach each other (the model reads and writes its
# documents through the formats, the formats build the model's rows, the fault plan is read as a
# world's part), so they are one library; the check holds each room to what it reaches today.
# MARLOWICK_ROOM_<layer>/<room>: the rooms of the same layer and the layers beneath it it may
# include.
set(MARLOWICK_ROOMS_sim model formats faults)
set(MARLOWICK_ROOM_sim/model common msproject input sim/formats sim/faults)
set(MARLOWICK_ROOM_sim/formats common msproject input sim/model sim/faults)
set(MARLOWICK_ROOM_sim/faults common sim/formats)
