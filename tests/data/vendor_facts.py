"""Facts of the vendors' own presets for every packaged machine and filament preset, and the vendors'
naming and chaining conventions, as the slicers' public profile repositories show them.

A value of None means that the vendor's public chain does not set the key: the packaged data may
hold a default there, but no vendor fact speaks for it.
"""

# Per vendor: process preset names, filament preset names, names of the abstract product presets
# filaments inherit (other than fdm_filament_*), and the form of their filament ids.
VENDOR_CONVENTIONS = {
    "BambuStudio": dict(
        process=r"^0\.\d\dmm (Fine|Standard|Draft) @BBL (X1C|A1)( 0\.6 nozzle)?$",
        filament=r"^(Bambu [^@]+ @BBL (X1C|P1S|A1)( 0\.[468] nozzle)?|Generic PETG( @BBL A1)?)$",
        base=r"^[^@]+ @base$", filament_id=r"^GF[A-Z]\d\d$"),
    "OrcaSlicer": dict(
        process=r"^0\.\d\dmm (Fine|Standard|Draft) @(BBL X1C|Voron)$",
        filament=r"^(Bambu [^@]+ @BBL X1C|Generic PETG|Generic [^@]+ @System)$",
        base=r"^[^@]+ @base$", filament_id=r"^O?GF[A-Z]\d\d$"),
    "QIDIStudio": dict(
        process=r"^0\.\d\dmm (Fine|Standard|Draft) @(Q1 Pro|XPlus4)$",
        filament=r"^(QIDI|Generic) [^@]+ @Qidi (Q1 Pro|X-Plus 4) 0\.4 nozzle$",
        base=r"^(QIDI|Generic) [^@ ]+( [^@ ]+)*@(Q-Series|X4)$", filament_id=r"^(G[FP][A-Z]\d\d|QD_\d_\d_\d+)$"),
    "ElegooSlicer": dict(
        process=r"^0\.\d\dmm (Fine|Standard|Draft) @Elegoo (CC|N4Pro) 0\.4 nozzle$",
        filament=r"^Elegoo [^@]+( @(ECC|EN4 Series))?$",
        base=r"^Elegoo [^@]+ @base$", filament_id=r"^E[A-Z0-9]+B00$"),
    "AnycubicSlicerNext": dict(
        process=r"^0\.\d\dmm (Standard|High Quality) @Anycubic Kobra (S1|3) 0\.4 nozzle$",
        filament=r"^Anycubic [^@ ]+ @Anycubic Kobra (S1|3) 0\.4 nozzle$",
        base=r"^Anycubic [^@ ]+ @acbase$", filament_id=r"^GF[A-Z]99$"),
    "FlashStudio": dict(
        process=r"^0\.\d\dmm (Fine|Standard|Draft) @(Flashforge AD5M Pro 0\.4 Nozzle|FF AD5X)$",
        filament=r"^Flashforge [^@]+( @FF AD5X)?$",
        base=r"^Flashforge Generic [^@]+$", filament_id=r"^GF[A-Z]99$"),
    "SnapmakerOrca": dict(
        process=r"^0\.\d\d (Fine|Optimal|Standard|Draft) @Snapmaker (U1|J1) \(0\.4 nozzle\)$",
        filament=r"^Snapmaker [^@]+ @(U1|J1)( 0\.4 nozzle)?$",
        base=r"^(Snapmaker [^@]+ @(U1|J1) base|Generic PLA-CF @base)$", filament_id=r"^(\d{9,11}|GF[A-Z]\d\d(111)?)$"),
}

# Per machine preset: its ancestors (nearest first), the default process and its ancestors, and the
# default filament and its ancestors, as the vendor chains them.
CHAINS = {
    ("BambuStudio", "Bambu Lab X1 Carbon 0.4 nozzle"): (
        ["fdm_bbl_3dp_001_common", "fdm_machine_common"],
        "0.20mm Standard @BBL X1C", ["fdm_process_single_0.20", "fdm_process_single_common", "fdm_process_common"],
        "Bambu PLA Basic @BBL X1C", ["Bambu PLA Basic @base", "fdm_filament_pla", "fdm_filament_common"]),
    ("BambuStudio", "Bambu Lab X1 Carbon 0.6 nozzle"): (
        ["Bambu Lab X1 Carbon 0.4 nozzle", "fdm_bbl_3dp_001_common", "fdm_machine_common"],
        "0.30mm Standard @BBL X1C 0.6 nozzle",
        ["fdm_process_single_0.30_nozzle_0.6", "fdm_process_single_common", "fdm_process_common"],
        "Bambu PLA Basic @BBL X1C 0.6 nozzle", ["Bambu PLA Basic @base", "fdm_filament_pla", "fdm_filament_common"]),
    ("BambuStudio", "Bambu Lab P1S 0.4 nozzle"): (
        ["fdm_bbl_3dp_001_common", "fdm_machine_common"],
        "0.20mm Standard @BBL X1C", ["fdm_process_single_0.20", "fdm_process_single_common", "fdm_process_common"],
        "Bambu PLA Basic @BBL P1S 0.4 nozzle", ["Bambu PLA Basic @base", "fdm_filament_pla", "fdm_filament_common"]),
    ("BambuStudio", "Bambu Lab A1 0.4 nozzle"): (
        ["fdm_bbl_3dp_001_common", "fdm_machine_common"],
        "0.20mm Standard @BBL A1", ["fdm_process_single_0.20", "fdm_process_single_common", "fdm_process_common"],
        "Bambu PLA Basic @BBL A1", ["Bambu PLA Basic @base", "fdm_filament_pla", "fdm_filament_common"]),
    ("OrcaSlicer", "Bambu Lab X1 Carbon 0.4 nozzle"): (
        ["fdm_bbl_3dp_001_common", "fdm_machine_common"],
        "0.20mm Standard @BBL X1C", ["fdm_process_bbl_0.20", "fdm_process_bbl_common", "fdm_process_common"],
        "Bambu PLA Basic @BBL X1C", ["Bambu PLA Basic @base", "fdm_filament_pla", "fdm_filament_common"]),
    ("OrcaSlicer", "Voron 2.4 350 0.4 nozzle"): (
        ["fdm_klipper_common", "fdm_machine_common"],
        "0.20mm Standard @Voron", ["fdm_process_voron_common", "fdm_process_common"],
        "Generic PLA @System", ["fdm_filament_pla", "fdm_filament_common"]),
    ("QIDIStudio", "Q1 Pro 0.4 nozzle"): (
        ["fdm_q_common"], "0.20mm Standard @Q1 Pro", ["fdm_process_common"],
        "QIDI PLA Rapido @Qidi Q1 Pro 0.4 nozzle", ["QIDI PLA Rapido@Q-Series", "fdm_filament_common"]),
    ("QIDIStudio", "X-Plus 4 0.4 nozzle"): (
        ["fdm_machine_x_common"], "0.20mm Standard @XPlus4", ["fdm_process_common"],
        "QIDI PLA Rapido @Qidi X-Plus 4 0.4 nozzle", ["QIDI PLA Rapido@X4", "fdm_filament_common"]),
    ("ElegooSlicer", "Elegoo Centauri Carbon 0.4 nozzle"): (
        ["fdm_elegoo_3dp_001_common", "fdm_machine_common"],
        "0.20mm Standard @Elegoo CC 0.4 nozzle",
        ["fdm_process_elegoo_04020", "fdm_process_elegoo_common", "fdm_process_common"],
        "Elegoo PLA @ECC", ["Elegoo PLA @base", "fdm_filament_pla", "fdm_filament_common"]),
    ("ElegooSlicer", "Elegoo Neptune 4 Pro 0.4 nozzle"): (
        ["Elegoo Neptune 4 0.4 nozzle", "fdm_elegoo_3dp_001_common", "fdm_machine_common"],
        "0.20mm Standard @Elegoo N4Pro 0.4 nozzle",
        ["fdm_process_elegoo_04020", "fdm_process_elegoo_common", "fdm_process_common"],
        "Elegoo PLA", ["Elegoo PLA @base", "fdm_filament_pla", "fdm_filament_common"]),
    ("AnycubicSlicerNext", "Anycubic Kobra S1 0.4 nozzle"): (
        ["fdm_machine_common"], "0.20mm Standard @Anycubic Kobra S1 0.4 nozzle", ["fdm_process_common"],
        "Anycubic PLA @Anycubic Kobra S1 0.4 nozzle", ["Anycubic PLA @acbase", "fdm_filament_common"]),
    ("AnycubicSlicerNext", "Anycubic Kobra 3 0.4 nozzle"): (
        ["fdm_machine_common"], "0.20mm Standard @Anycubic Kobra 3 0.4 nozzle", ["fdm_process_common"],
        "Anycubic PLA @Anycubic Kobra 3 0.4 nozzle", ["Anycubic PLA @acbase", "fdm_filament_common"]),
    # The AD5X's own processes inherit the Adventurer 5M Pro's standard one; its machine preset keeps
    # that one as default_print_profile.
    ("FlashStudio", "Flashforge AD5X 0.4 nozzle"): (
        ["Flashforge Adventurer 5M Pro 0.4 Nozzle", "fdm_adventurer5m_common", "fdm_flashforge_common",
         "fdm_machine_common"],
        "0.20mm Standard @FF AD5X",
        ["0.20mm Standard @Flashforge AD5M Pro 0.4 Nozzle", "fdm_process_flashforge_0.20",
         "fdm_process_flashforge_common", "fdm_process_common"],
        "Flashforge PLA Basic @FF AD5X", ["Flashforge Generic PLA", "fdm_filament_pla", "fdm_filament_common"]),
    ("FlashStudio", "Flashforge Adventurer 5M Pro 0.4 Nozzle"): (
        ["fdm_adventurer5m_common", "fdm_flashforge_common", "fdm_machine_common"],
        "0.20mm Standard @Flashforge AD5M Pro 0.4 Nozzle",
        ["fdm_process_flashforge_0.20", "fdm_process_flashforge_common", "fdm_process_common"],
        "Flashforge PLA Basic", ["Flashforge Generic PLA", "fdm_filament_pla", "fdm_filament_common"]),
    ("SnapmakerOrca", "Snapmaker U1 (0.4 nozzle)"): (
        ["fdm_U1", "fdm_toolchanger", "fdm_klipper"],
        "0.20 Standard @Snapmaker U1 (0.4 nozzle)", ["fdm_process_U1_0.20", "fdm_process_U1_common", "fdm_process_U1"],
        "Snapmaker PLA @U1", ["Snapmaker PLA @U1 base", "fdm_filament_pla", "fdm_filament_common"]),
    ("SnapmakerOrca", "Snapmaker J1 (0.4 nozzle)"): (
        ["fdm_idex", "fdm_common"],
        "0.16 Optimal @Snapmaker J1 (0.4 nozzle)", ["fdm_process_idex", "fdm_process_common"],
        "Snapmaker PLA @J1", ["Snapmaker PLA @J1 base", "fdm_filament_pla", "fdm_filament_common"]),
}

# Bambu Studio machine presets include one template preset per G-code key.
BBL_TEMPLATE_KEYS = ["machine_start_gcode", "machine_end_gcode", "time_lapse_gcode", "change_filament_gcode",
                     "layer_change_gcode"]

# Canonical materials a machine's vendor offers no preset for.
MATERIAL_GAPS = {
    # Elegoo's only ABS preset names the Centauri Carbon; the Neptune 4 series gets ASA instead.
    ("ElegooSlicer", "elegoo:neptune_4_pro"): {"material:abs"},
    # Anycubic publishes no fibre-filled preset.
    ("AnycubicSlicerNext", "anycubic:kobra_s1"): {"fibre"},
    ("AnycubicSlicerNext", "anycubic:kobra_3"): {"fibre"},
    # Prusa's carbon-fibre and flexible presets exclude single-extruder multi-material printers.
    ("PrusaSlicer", "prusa:mk4s-mmu3"): {"material:tpu", "fibre"},
}

# Machine facts: printer_model, printable_area, printable_height, number of extruders,
# max_layer_height, retraction_length, retract_length_toolchange, support_chamber_temp_control,
# support_air_filtration, nozzle_type, extruder_clearance_height_to_lid (first value of per-extruder keys).
MACHINE_FACT_KEYS = ["printer_model", "printable_area", "printable_height", "nozzle_diameter", "max_layer_height",
                     "retraction_length", "retract_length_toolchange", "support_chamber_temp_control",
                     "support_air_filtration", "nozzle_type", "extruder_clearance_height_to_lid"]
# Filament facts: filament_id, filament_type, filament_density, filament_cost, fan_min_speed,
# fan_max_speed, nozzle_temperature, hot_plate_temp, pressure_advance.
FILAMENT_FACT_KEYS = ["filament_id", "filament_type", "filament_density", "filament_cost", "fan_min_speed",
                      "fan_max_speed", "nozzle_temperature", "hot_plate_temp", "pressure_advance"]
MACHINE_FACTS = {
    ("BambuStudio", "Bambu Lab X1 Carbon 0.4 nozzle"):
        ("Bambu Lab X1 Carbon", ["0x0", "256x0", "256x256", "0x256"], "250", 1, "0.28", "0.8", "2", "0", "0",
         "hardened_steel", "90"),
    ("BambuStudio", "Bambu Lab X1 Carbon 0.6 nozzle"):
        ("Bambu Lab X1 Carbon", ["0x0", "256x0", "256x256", "0x256"], "250", 1, "0.42", "1.4", "2", "0", "0",
         "hardened_steel", "90"),
    ("BambuStudio", "Bambu Lab P1S 0.4 nozzle"):
        ("Bambu Lab P1S", ["0x0", "256x0", "256x256", "0x256"], "250", 1, "0.28", "0.8", "2", "0", "0",
         "stainless_steel", "90"),
    ("BambuStudio", "Bambu Lab A1 0.4 nozzle"):
        ("Bambu Lab A1", ["0x0", "256x0", "256x256", "0x256"], "256", 1, "0.28", "0.8", "2", "0", "0",
         "stainless_steel", "256"),
    ("OrcaSlicer", "Bambu Lab X1 Carbon 0.4 nozzle"):
        ("Bambu Lab X1 Carbon", ["0x0", "256x0", "256x256", "0x256"], "250", 1, "0.28", "0.8", "2", "0", "0",
         "hardened_steel", "90"),
    ("OrcaSlicer", "Voron 2.4 350 0.4 nozzle"):
        ("Voron 2.4 350", ["0x0", "350x0", "350x350", "0x350"], "325", 1, "0.32", "0.8", "2", None, None,
         "undefine", "140"),
    ("QIDIStudio", "Q1 Pro 0.4 nozzle"):
        ("Q1 Pro", ["0x0", "245x0", "245x245", "0x245"], "240", 1, "0.28", "0.8", "2", "1", "1", "hardened_steel",
         "120"),
    ("QIDIStudio", "X-Plus 4 0.4 nozzle"):
        ("X-Plus 4", ["0x0", "305x0", "305x305", "0x305"], "280", 1, "0.28", "0.8", "2", "1", "1",
         "hardened_steel", "135"),
    ("ElegooSlicer", "Elegoo Centauri Carbon 0.4 nozzle"):
        ("Elegoo Centauri Carbon", ["0x0", "256x0", "256x256", "0x256"], "256", 1, "0.28", "0.8", "2", "0", "0",
         "hardened_steel", "90"),
    ("ElegooSlicer", "Elegoo Neptune 4 Pro 0.4 nozzle"):
        ("Elegoo Neptune 4 Pro", ["0x0", "230x0", "230x230", "0x230"], "265", 1, "0.28", "0.8", "2", "0", "0",
         "brass", "34"),
    ("AnycubicSlicerNext", "Anycubic Kobra S1 0.4 nozzle"):
        ("Anycubic Kobra S1", ["0x0", "250x0", "250x250", "0x250"], "250", 1, "0.28", "0.8", "0", "0", "1",
         "brass", "240"),
    ("AnycubicSlicerNext", "Anycubic Kobra 3 0.4 nozzle"):
        ("Anycubic Kobra 3", ["0x0", "255x0", "255x255", "0x255"], "260", 1, "0.28", "1", "0", "0", "0", "brass",
         "250"),
    ("FlashStudio", "Flashforge AD5X 0.4 nozzle"):
        ("Flashforge AD5X", ["0x0", "220x0", "220x220", "0x220"], "220", 1, "0.28", "0.8", "2", "1", "1",
         "hardened_steel", "130"),
    ("FlashStudio", "Flashforge Adventurer 5M Pro 0.4 Nozzle"):
        ("Flashforge Adventurer 5M Pro", ["-110x-110", "110x-110", "110x110", "-110x110"], "220", 1, "0.28", "0.8",
         "2", "1", "1", "hardened_steel", "150"),
    ("SnapmakerOrca", "Snapmaker U1 (0.4 nozzle)"):
        ("Snapmaker U1", ["0.5x1", "270.5x1", "270.5x271", "0.5x271"], "270.05", 4, "0.32", "1.5", "10", None,
         None, "hardened_steel", "140"),
    ("SnapmakerOrca", "Snapmaker J1 (0.4 nozzle)"):
        ("Snapmaker J1", ["0x0", "324x0", "324x200", "0x200"], "200", 2, "0.28", "0.8", "2", None, None,
         "hardened_steel", "150"),
}
FILAMENT_FACTS = {
    ("BambuStudio", "Bambu PLA Basic @BBL X1C"): ("GFA00", "PLA", "1.26", "24.99", "100", "100", "220", "55", None),
    ("BambuStudio", "Bambu PETG HF @BBL X1C"): ("GFG02", "PETG", "1.28", "24.99", "20", "40", "245", "70", None),
    ("BambuStudio", "Generic PETG"): ("GFG99", "PETG", "1.27", "30", "40", "90", "255", "70", None),
    ("BambuStudio", "Bambu ABS @BBL X1C"): ("GFB00", "ABS", "1.04", "24.99", "10", "60", "270", "90", None),
    ("BambuStudio", "Bambu TPU 95A HF @BBL X1C"): ("GFU00", "TPU", "1.22", "41.99", "100", "100", "230", "35", None),
    ("BambuStudio", "Bambu PLA-CF @BBL X1C"): ("GFA50", "PLA-CF", "1.22", "34.99", "100", "100", "230", "55", None),
    ("BambuStudio", "Bambu PLA Basic @BBL X1C 0.6 nozzle"):
        ("GFA00", "PLA", "1.26", "24.99", "100", "100", "220", "55", None),
    ("BambuStudio", "Bambu PETG HF @BBL X1C 0.6 nozzle"):
        ("GFG02", "PETG", "1.28", "24.99", "20", "40", "245", "70", None),
    ("BambuStudio", "Bambu ABS @BBL X1C 0.6 nozzle"):
        ("GFB00", "ABS", "1.04", "24.99", "10", "60", "270", "90", None),
    ("BambuStudio", "Bambu PLA-CF @BBL X1C 0.8 nozzle"):
        ("GFA50", "PLA-CF", "1.22", "34.99", "100", "100", "230", "55", None),
    ("BambuStudio", "Bambu PLA Basic @BBL P1S 0.4 nozzle"):
        ("GFA00", "PLA", "1.26", "24.99", "100", "100", "220", "55", None),
    ("BambuStudio", "Bambu PETG HF @BBL P1S 0.4 nozzle"):
        ("GFG02", "PETG", "1.28", "24.99", "20", "40", "245", "70", None),
    ("BambuStudio", "Bambu ABS @BBL P1S 0.4 nozzle"):
        ("GFB00", "ABS", "1.04", "24.99", "10", "60", "270", "90", None),
    ("BambuStudio", "Bambu TPU 95A HF @BBL P1S"): ("GFU00", "TPU", "1.22", "41.99", "100", "100", "230", "35", None),
    ("BambuStudio", "Bambu PLA Basic @BBL A1"): ("GFA00", "PLA", "1.26", "24.99", "60", "80", "220", "65", None),
    ("BambuStudio", "Bambu PETG HF @BBL A1"): ("GFG02", "PETG", "1.28", "24.99", "30", "50", "240", "70", None),
    ("BambuStudio", "Generic PETG @BBL A1"): ("GFG99", "PETG", "1.27", "30", "40", "90", "255", "80", None),
    ("BambuStudio", "Bambu ABS @BBL A1"): ("GFB00", "ABS", "1.04", "24.99", "10", "20", "270", "100", None),
    ("BambuStudio", "Bambu TPU 95A HF @BBL A1"): ("GFU00", "TPU", "1.22", "41.99", "100", "100", "230", "45", None),
    ("BambuStudio", "Bambu PLA-CF @BBL A1"): ("GFA50", "PLA-CF", "1.22", "34.99", "60", "80", "230", "65", None),
    ("OrcaSlicer", "Bambu PLA Basic @BBL X1C"): ("GFA00", "PLA", "1.26", "24.99", "100", "100", "220", "55", None),
    ("OrcaSlicer", "Bambu PETG HF @BBL X1C"): ("GFG02", "PETG", "1.28", "24.99", "20", "40", "245", "70", None),
    ("OrcaSlicer", "Generic PETG"): ("GFG99", "PETG", "1.27", "30", "40", "90", "255", "70", None),
    ("OrcaSlicer", "Bambu ABS @BBL X1C"): ("GFB00", "ABS", "1.04", "24.99", "10", "60", "270", "90", None),
    ("OrcaSlicer", "Bambu TPU 95A HF @BBL X1C"): ("GFU00", "TPU", "1.22", "41.99", "100", "100", "230", "35", None),
    ("OrcaSlicer", "Bambu PLA-CF @BBL X1C"): ("GFA50", "PLA-CF", "1.22", "34.99", "100", "100", "230", "55", None),
    ("OrcaSlicer", "Generic PLA @System"): ("OGFL99", "PLA", "1.24", "20", "100", "100", "220", "55", None),
    ("OrcaSlicer", "Generic PETG @System"): ("OGFG99", "PETG", "1.27", "30", "20", "100", "255", "80", None),
    ("OrcaSlicer", "Generic ABS @System"): ("OGFB99", "ABS", "1.04", "20", "10", "80", "260", "100", None),
    ("OrcaSlicer", "Generic TPU @System"): ("OGFU99", "TPU", "1.24", "20", "100", "100", "240", "35", None),
    ("OrcaSlicer", "Generic PLA-CF @System"): ("OGFL98", "PLA-CF", "1.24", "20", "100", "100", "220", "55", None),
    ("QIDIStudio", "QIDI PLA Rapido @Qidi Q1 Pro 0.4 nozzle"):
        ("GFB99", "PLA", "1.24", "0", "100", "100", "210", "60", "0.042"),
    ("QIDIStudio", "QIDI PLA Basic @Qidi Q1 Pro 0.4 nozzle"):
        ("GFB99", "PLA", "1.24", "0", "100", "100", "210", "60", "0.042"),
    ("QIDIStudio", "QIDI PETG Basic @Qidi Q1 Pro 0.4 nozzle"):
        ("GFB99", "PETG", "1.24", "0", "10", "40", "250", "80", "0.042"),
    ("QIDIStudio", "Generic PETG @Qidi Q1 Pro 0.4 nozzle"):
        ("GFB99", "PETG", "1.27", "0", "40", "90", "250", "80", "0.056"),
    ("QIDIStudio", "QIDI ABS Rapido @Qidi Q1 Pro 0.4 nozzle"):
        ("GFB99", "ABS", "1.05", "0", "20", "80", "260", "90", "0.035"),
    ("QIDIStudio", "QIDI TPU 95A-HF @Qidi Q1 Pro 0.4 nozzle"):
        ("GFB99", "TPU", "1.15", "0", "100", "100", "230", "35", "0.1"),
    ("QIDIStudio", "QIDI PET-CF @Qidi Q1 Pro 0.4 nozzle"):
        ("GFB99", "PET-CF", "1.3", "0", "20", "40", "280", "80", "0.032"),
    ("QIDIStudio", "QIDI PLA-CF @Qidi Q1 Pro 0.4 nozzle"):
        ("GPC99", "PLA-CF", "1.25", "0", "100", "100", "220", "60", "0.034"),
    ("QIDIStudio", "QIDI PLA Rapido @Qidi X-Plus 4 0.4 nozzle"):
        ("QD_0_1_1", "PLA", "1.24", "0", "100", "100", "210", "60", "0.034"),
    ("QIDIStudio", "QIDI PLA Basic @Qidi X-Plus 4 0.4 nozzle"):
        ("QD_0_1_7", "PLA", "1.24", "0", "100", "100", "210", "60", "0.038"),
    ("QIDIStudio", "QIDI PETG Basic @Qidi X-Plus 4 0.4 nozzle"):
        ("QD_0_1_39", "PETG", "1.24", "0", "10", "40", "250", "80", "0.054"),
    ("QIDIStudio", "Generic PETG @Qidi X-Plus 4 0.4 nozzle"):
        ("QD_0_0_41", "PETG", "1.27", "0", "40", "90", "250", "80", "0.056"),
    ("QIDIStudio", "QIDI ABS Rapido @Qidi X-Plus 4 0.4 nozzle"):
        ("QD_0_1_11", "ABS", "1.05", "0", "20", "80", "260", "90", "0.03"),
    ("QIDIStudio", "QIDI TPU 95A-HF @Qidi X-Plus 4 0.4 nozzle"):
        ("QD_0_1_50", "TPU", "1.15", "0", "100", "100", "230", "35", "0.1"),
    ("QIDIStudio", "QIDI PET-CF @Qidi X-Plus 4 0.4 nozzle"):
        ("QD_0_1_37", "PET-CF", "1.3", "0", "20", "40", "280", "80", "0.032"),
    ("QIDIStudio", "QIDI PLA-CF @Qidi X-Plus 4 0.4 nozzle"):
        ("QD_0_1_5", "PLA-CF", "1.25", "0", "100", "100", "220", "60", "0.034"),
    ("ElegooSlicer", "Elegoo PLA @ECC"): ("EPLAB00", "PLA", "1.25", "0", "50", "100", "210", "60", "0.024"),
    ("ElegooSlicer", "Elegoo PETG PRO @ECC"): ("EPETGPROB00", "PETG", "1.25", "0", "10", "40", "240", "70", "0.024"),
    ("ElegooSlicer", "Elegoo Generic ABS"): ("EGABSB00", "ABS", "1.04", "0", "10", "80", "270", "90", None),
    ("ElegooSlicer", "Elegoo TPU 95A @ECC"): ("ETPU95AB00", "TPU", "1.21", "0", "100", "100", "225", "35", "0.024"),
    ("ElegooSlicer", "Elegoo PLA-CF @ECC"): ("EPLACFB00", "PLA-CF", "1.21", "0", "60", "80", "220", "60", "0.024"),
    ("ElegooSlicer", "Elegoo PLA"): ("EPLAB00", "PLA", "1.25", "0", "50", "100", "220", "60", None),
    ("ElegooSlicer", "Elegoo PLA @EN4 Series"): ("EPLAB00", "PLA", "1.25", "0", "50", "100", "220", "60", None),
    ("ElegooSlicer", "Elegoo PETG PRO @EN4 Series"):
        ("EPETGPROB00", "PETG", "1.25", "0", "10", "40", "240", "70", None),
    ("ElegooSlicer", "Elegoo ASA @EN4 Series"): ("EASAB00", "ASA", "1.1", "0", "10", "80", "270", "90", None),
    ("ElegooSlicer", "Elegoo TPU 95A @EN4 Series"):
        ("ETPU95AB00", "TPU", "1.21", "0", "100", "100", "225", "35", None),
    ("ElegooSlicer", "Elegoo PLA-CF @EN4 Series"):
        ("EPLACFB00", "PLA-CF", "1.21", "0", "60", "80", "220", "60", None),
    ("AnycubicSlicerNext", "Anycubic PLA @Anycubic Kobra S1 0.4 nozzle"):
        ("GFL99", "PLA", "1.24", "20", "100", "100", "205", "55", "0.035"),
    ("AnycubicSlicerNext", "Anycubic PETG @Anycubic Kobra S1 0.4 nozzle"):
        ("GFG99", "PETG", "1.27", "30", "30", "90", "230", "75", "0.04"),
    ("AnycubicSlicerNext", "Anycubic ABS @Anycubic Kobra S1 0.4 nozzle"):
        ("GFB99", "ABS", "1.04", "20", "10", "80", "250", "100", "0.04"),
    ("AnycubicSlicerNext", "Anycubic TPU @Anycubic Kobra S1 0.4 nozzle"):
        ("GFU99", "TPU", "1.24", "20", "100", "100", "205", "35", "0.02"),
    ("AnycubicSlicerNext", "Anycubic PLA @Anycubic Kobra 3 0.4 nozzle"):
        ("GFL99", "PLA", "1.24", "20", "60", "80", "210", "60", "0.05"),
    ("AnycubicSlicerNext", "Anycubic PETG @Anycubic Kobra 3 0.4 nozzle"):
        ("GFG99", "PETG", "1.23", "0", "15", "80", "230", "70", "0.05"),
    ("AnycubicSlicerNext", "Anycubic ABS @Anycubic Kobra 3 0.4 nozzle"):
        ("GFB99", "ABS", "1.05", "0", "1", "15", "250", "90", "0.05"),
    ("AnycubicSlicerNext", "Anycubic TPU @Anycubic Kobra 3 0.4 nozzle"):
        ("GFU99", "TPU", "1.23", "0", "80", "100", "210", "60", "0.05"),
    ("FlashStudio", "Flashforge PLA Basic @FF AD5X"):
        ("GFL99", "PLA", "1.24", "20", "100", "100", "210", "60", "0.0325"),
    ("FlashStudio", "Flashforge PETG Pro @FF AD5X"): ("GFG99", "PETG", "1.27", "30", "10", "50", "265", "75", "0.04"),
    ("FlashStudio", "Flashforge HS PETG @FF AD5X"): ("GFG99", "PETG", "1.27", "30", "80", "100", "235", "75", "0.04"),
    ("FlashStudio", "Flashforge ABS Basic @FF AD5X"):
        ("GFB99", "ABS", "1.04", "20", "10", "20", "260", "100", "0.04"),
    ("FlashStudio", "Flashforge TPU 95A @FF AD5X"):
        ("GFG99", "TPU", "1.24", "20", "100", "100", "225", "45", "0.035"),
    ("FlashStudio", "Flashforge PLA-CF @FF AD5X"):
        ("GFL99", "PLA-CF", "1.24", "20", "100", "100", "210", "60", "0.025"),
    ("FlashStudio", "Flashforge PLA Basic"): ("GFL99", "PLA", "1.24", "20", "100", "100", "220", "50", "0.025"),
    ("FlashStudio", "Flashforge PETG Basic"): ("GFG99", "PETG", "1.27", "30", "80", "100", "265", "70", "0.046"),
    ("FlashStudio", "Flashforge ABS Basic"): ("GFB99", "ABS", "1.04", "20", "10", "20", "265", "105", "0.04"),
    ("FlashStudio", "Flashforge TPU 95A"): ("GFG99", "TPU", "1.24", "20", "100", "100", "225", "45", "0.035"),
    ("FlashStudio", "Flashforge PLA-CF"): ("GFL99", "PLA-CF", "1.24", "20", "100", "100", "220", "50", "0.025"),
    ("SnapmakerOrca", "Snapmaker PLA @U1"): ("14170311270", "PLA", "1.24", "100", "100", "100", "220", "55", "0.02"),
    ("SnapmakerOrca", "Snapmaker PETG @U1"): ("22090010620", "PETG", "1.25", "100", "0", "20", "230", "75", "0.03"),
    ("SnapmakerOrca", "Snapmaker ABS @U1"): ("1682237920", "ABS", "1.04", "20", "10", "60", "265", "100", "0.02"),
    ("SnapmakerOrca", "Snapmaker TPU @U1"): ("29716562900", "TPU", "1.22", "100", "70", "70", "225", "60", "0.01"),
    ("SnapmakerOrca", "Snapmaker TPU 95A HF @U1"): ("GFU99", "TPU", "1.24", "20", "10", "50", "230", "35", "0.23"),
    ("SnapmakerOrca", "Snapmaker PLA-CF @U1 0.4 nozzle"):
        ("GFL98111", "PLA-CF", "1.24", "20", "100", "100", "240", "65", "0.01"),
    ("SnapmakerOrca", "Snapmaker PLA @J1"): ("377675245", "PLA", "1.24", "100", "100", "100", "220", "65", "0.02"),
    ("SnapmakerOrca", "Snapmaker PETG @J1"): ("1172603684", "PETG", "1.25", "100", "10", "30", "255", "75", "0.03"),
    ("SnapmakerOrca", "Snapmaker ABS @J1"): ("1223824394", "ABS", "1.04", "100", "22", "22", "255", "110", "0.02"),
    ("SnapmakerOrca", "Snapmaker TPU @J1"): ("4092268632", "TPU", "1.22", "100", "70", "70", "225", "60", "0.01"),
    ("SnapmakerOrca", "Snapmaker PLA-CF @J1"):
        ("3806593857", "PLA-CF", "1.22", "100", "100", "100", "230", "55", "0.02"),
}

# Process facts, per process preset whose vendor file is public: layer_height, outer_wall_speed,
# sparse_infill_speed, travel_speed, default_acceleration, outer_wall_acceleration, wall_loops,
# sparse_infill_density.
PROCESS_FACT_KEYS = ["layer_height", "outer_wall_speed", "sparse_infill_speed", "travel_speed", "default_acceleration",
                     "outer_wall_acceleration", "wall_loops", "sparse_infill_density"]
PROCESS_FACTS = {
    ("BambuStudio", "0.12mm Fine @BBL X1C"):
        ("0.12", "200", "430", "500", "10000", "5000", "2", "15%"),
    ("BambuStudio", "0.20mm Standard @BBL X1C"):
        ("0.2", "200", "270", "500", "10000", "5000", "2", "15%"),
    ("BambuStudio", "0.24mm Draft @BBL X1C"):
        ("0.24", "200", "230", "500", "10000", "5000", "2", "15%"),
    ("BambuStudio", "0.30mm Standard @BBL X1C 0.6 nozzle"):
        ("0.3", "120", "100", "500", "10000", "5000", "2", "15%"),
    ("BambuStudio", "0.12mm Fine @BBL A1"):
        ("0.12", "200", "430", "700", "6000", "5000", "2", "15%"),
    ("BambuStudio", "0.20mm Standard @BBL A1"):
        ("0.2", "200", "270", "700", "6000", "5000", "2", "15%"),
    ("BambuStudio", "0.24mm Draft @BBL A1"):
        ("0.24", "200", "230", "700", "6000", "5000", "2", "15%"),
    ("OrcaSlicer", "0.12mm Fine @BBL X1C"):
        ("0.12", "200", "430", "500", "10000", "5000", "2", "15%"),
    ("OrcaSlicer", "0.20mm Standard @BBL X1C"):
        ("0.2", "200", "270", "500", "10000", "5000", "2", "15%"),
    ("OrcaSlicer", "0.24mm Draft @BBL X1C"):
        ("0.24", "200", "230", "500", "10000", "5000", "2", "15%"),
    ("OrcaSlicer", "0.12mm Fine @Voron"):
        ("0.12", "120", "200", "350", "5000", "3000", "3", "15%"),
    ("OrcaSlicer", "0.20mm Standard @Voron"):
        ("0.2", "120", "200", "350", "5000", "3000", "3", "15%"),
    ("OrcaSlicer", "0.24mm Draft @Voron"):
        ("0.24", "120", "200", "350", "5000", "3000", "3", "15%"),
    ("QIDIStudio", "0.12mm Fine @Q1 Pro"):
        ("0.12", "200", "430", "500", "10000", "3000", "2", "15%"),
    ("QIDIStudio", "0.20mm Standard @Q1 Pro"):
        ("0.2", "200", "270", "500", "10000", "3000", "2", "15%"),
    ("QIDIStudio", "0.24mm Draft @Q1 Pro"):
        ("0.24", "200", "230", "500", "10000", "3000", "2", "15%"),
    ("QIDIStudio", "0.12mm Fine @XPlus4"):
        ("0.12", "200", "430", "500", "10000", "3000", "2", "15%"),
    ("QIDIStudio", "0.20mm Standard @XPlus4"):
        ("0.2", "200", "270", "500", "10000", "3000", "2", "15%"),
    ("QIDIStudio", "0.24mm Draft @XPlus4"):
        ("0.24", "200", "230", "500", "10000", "3000", "2", "15%"),
    ("ElegooSlicer", "0.20mm Standard @Elegoo CC 0.4 nozzle"):
        ("0.2", "160", "200", "500", "10000", "5000", "2", "15%"),
    ("ElegooSlicer", "0.12mm Fine @Elegoo CC 0.4 nozzle"):
        ("0.12", "160", "200", "500", "10000", "5000", "3", "15%"),
    ("ElegooSlicer", "0.24mm Draft @Elegoo CC 0.4 nozzle"):
        ("0.24", "160", "200", "500", "10000", "5000", "2", "15%"),
    ("ElegooSlicer", "0.20mm Standard @Elegoo N4Pro 0.4 nozzle"):
        ("0.2", "160", "200", "500", "6000", "5000", "2", "15%"),
    ("ElegooSlicer", "0.12mm Fine @Elegoo N4Pro 0.4 nozzle"):
        ("0.12", "160", "200", "500", "6000", "5000", "3", "15%"),
    ("ElegooSlicer", "0.24mm Draft @Elegoo N4Pro 0.4 nozzle"):
        ("0.24", "160", "200", "500", "6000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.20mm Standard @Anycubic Kobra S1 0.4 nozzle"):
        ("0.2", "200", "270", "300", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.20mm Standard @Anycubic Kobra 3 0.4 nozzle"):
        ("0.2", "130", "300", "350", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.08mm Standard @Anycubic Kobra S1 0.4 nozzle"):
        ("0.08", "80", "200", "300", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.12mm Standard @Anycubic Kobra S1 0.4 nozzle"):
        ("0.12", "150", "300", "300", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.16mm Standard @Anycubic Kobra S1 0.4 nozzle"):
        ("0.16", "200", "300", "300", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.20mm High Quality @Anycubic Kobra S1 0.4 nozzle"):
        ("0.2", "60", "180", "300", "4000", "2000", "2", "15%"),
    ("AnycubicSlicerNext", "0.24mm Standard @Anycubic Kobra S1 0.4 nozzle"):
        ("0.24", "200", "230", "300", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.28mm Standard @Anycubic Kobra S1 0.4 nozzle"):
        ("0.28", "200", "200", "300", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.08mm Standard @Anycubic Kobra 3 0.4 nozzle"):
        ("0.08", "200", "450", "500", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.12mm Standard @Anycubic Kobra 3 0.4 nozzle"):
        ("0.12", "130", "430", "350", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.16mm Standard @Anycubic Kobra 3 0.4 nozzle"):
        ("0.16", "130", "300", "350", "10000", "5000", "2", "15%"),
    ("AnycubicSlicerNext", "0.24mm Standard @Anycubic Kobra 3 0.4 nozzle"):
        ("0.24", "120", "200", "350", "10000", "5000", "2", "15%"),
    ("FlashStudio", "0.20mm Standard @Flashforge AD5M Pro 0.4 Nozzle"):
        ("0.2", "200", "270", "500", "10000", "5000", "2", "15%"),
    ("FlashStudio", "0.12mm Fine @Flashforge AD5M Pro 0.4 Nozzle"):
        ("0.12", "200", "270", "500", "10000", "5000", "2", "15%"),
    ("FlashStudio", "0.24mm Draft @Flashforge AD5M Pro 0.4 Nozzle"):
        ("0.24", "200", "270", "500", "10000", "3000", "2", "15%"),
    ("FlashStudio", "0.16mm Standard @FF AD5X"):
        ("0.16", "200", "330", "500", "10000", "5000", "2", "15%"),
    ("FlashStudio", "0.20mm Standard @FF AD5X"):
        ("0.2", "200", "270", "500", "10000", "5000", "2", "15%"),
    ("FlashStudio", "0.24mm Draft @FF AD5X"):
        ("0.24", "200", "230", "500", "10000", "5000", "2", "15%"),
    ("SnapmakerOrca", "0.12 Fine @Snapmaker U1 (0.4 nozzle)"):
        ("0.12", "200", "430", "500", "10000", "5000", "2", "15%"),
    ("SnapmakerOrca", "0.20 Standard @Snapmaker U1 (0.4 nozzle)"):
        ("0.2", "200", "270", "500", "10000", "5000", "2", "15%"),
    ("SnapmakerOrca", "0.24 Draft @Snapmaker U1 (0.4 nozzle)"):
        ("0.24", "200", "230", "500", "10000", "5000", "2", "15%"),
    ("SnapmakerOrca", "0.12 Fine @Snapmaker J1 (0.4 nozzle)"):
        ("0.12", "120", "200", "200", "6000", "1000", "3", "15%"),
    ("SnapmakerOrca", "0.16 Optimal @Snapmaker J1 (0.4 nozzle)"):
        ("0.16", "120", "200", "200", "6000", "1000", "3", "15%"),
    ("SnapmakerOrca", "0.20 Standard @Snapmaker J1 (0.4 nozzle)"):
        ("0.2", "100", "200", "200", "6000", "1000", "3", "15%"),
    ("SnapmakerOrca", "0.24 Draft @Snapmaker J1 (0.4 nozzle)"):
        ("0.24", "120", "200", "200", "6000", "1000", "3", "15%"),
}
