"""Process and filament presets of each target, named and chained as the vendors' own profiles.

A process or filament option names its parent; `PROCESS_BASES` and `FILAMENT_BASES` describe the
abstract presets above the options (nearest parent, then the values they add). Facts per filament
preset come from the vendor's public preset of that name; a value the vendor chain does not set is
left to the family preset.
"""


def fil(temp, first, fan, mvs, density, cost, flow, low, high, hot, textured, cool, eng=None, pa=None, pa_on=None,
        retract=None, filtration=None, hrc=None, chamber=None, toolchange=None):
    """The values a vendor's filament preset sets for one machine."""
    values = {
        "nozzle_temperature": temp, "nozzle_temperature_initial_layer": first, "fan_min_speed": fan[0],
        "fan_max_speed": fan[1], "filament_max_volumetric_speed": mvs, "filament_density": density,
        "filament_cost": cost, "filament_flow_ratio": flow, "nozzle_temperature_range_low": low,
        "nozzle_temperature_range_high": high,
    }
    for plate, value in (("hot", hot), ("textured", textured), ("cool", cool), ("eng", eng)):
        if value is not None:
            values[f"{plate}_plate_temp"] = value
            values[f"{plate}_plate_temp_initial_layer"] = value
    optional = {"pressure_advance": pa, "enable_pressure_advance": pa_on, "filament_retraction_length": retract,
                "activate_air_filtration": filtration, "required_nozzle_HRC": hrc, "chamber_temperature": chamber,
                "chamber_temperatures": chamber, "filament_retract_length_toolchange": toolchange}
    values.update({key: value for key, value in optional.items() if value is not None})
    return values


def option(name, material, parent, setting_id, values, filament_id=None, include=None, vendor=None, kind=None,
           compatible=None):
    """A selectable filament preset; `vendor` and `kind` are set on presets without a product parent, and
    `compatible` replaces the list of the machines that offer it (an empty list offers it to every machine)."""
    return dict(name=name, material=material, parent=parent, setting_id=setting_id, values=values,
                filament_id=filament_id, include=include, vendor=vendor, kind=kind, compatible=compatible)


def base(filament_id, vendor, kind, parent):
    """An abstract product preset: its id, vendor and material type."""
    return dict(filament_id=filament_id, vendor=vendor, type=kind, parent=parent)


def proc(name, layer, quality, setting_id, parent):
    return dict(name=name, layer=layer, quality=quality, setting_id=setting_id, parent=parent)


# ---- Bambu Studio ---------------------------------------------------------------------------
BBL_DUAL = "fdm_filament_template_direct_dual"
BBL_BASES = {
    "Bambu PLA Basic @base": base("GFA00", "Bambu Lab", "PLA", "fdm_filament_pla"),
    "Bambu PETG HF @base": base("GFG02", "Bambu Lab", "PETG", "fdm_filament_pet"),
    "Generic PETG @base": base("GFG99", "Generic", "PETG", "fdm_filament_pet"),
    "Bambu ABS @base": base("GFB00", "Bambu Lab", "ABS", "fdm_filament_abs"),
    "Bambu TPU 95A HF @base": base("GFU00", "Bambu Lab", "TPU", "fdm_filament_tpu"),
    "Bambu PLA-CF @base": base("GFA50", "Bambu Lab", "PLA-CF", "fdm_filament_pla"),
}
_X1C_PLA = fil("220", "220", ("100", "100"), "21", "1.26", "24.99", "0.98", "190", "240", "55", "55", "35", "0",
               retract="nil")
_X1C_PETG_HF = fil("245", "230", ("20", "40"), "21", "1.28", "24.99", "0.95", "230", "270", "70", "70", "0", "70",
                   retract="nil")
_GENERIC_PETG = fil("255", "255", ("40", "90"), "12", "1.27", "30", "0.95", "220", "270", "70", "70", "0", "70")
_X1C_ABS = fil("270", "260", ("10", "60"), "16", "1.04", "24.99", "0.95", "240", "280", "90", "90", "0", "90",
               retract="0.4", filtration="1")
_X1C_TPU = fil("230", "230", ("100", "100"), "12", "1.22", "41.99", "1", "200", "250", "35", "35", "30", "30",
               retract="0.8")
_X1C_PLA_CF = fil("230", "230", ("100", "100"), "15", "1.22", "34.99", "0.98", "210", "250", "55", "55", "45", "0",
                  hrc="40")
BBL_FILAMENTS = [
    option("Bambu PLA Basic @BBL X1C", "pla", "Bambu PLA Basic @base", "GFSA00", _X1C_PLA, include=BBL_DUAL),
    option("Bambu PETG HF @BBL X1C", "petg", "Bambu PETG HF @base", "GFSG02_00", _X1C_PETG_HF, include=BBL_DUAL),
    option("Generic PETG", "petg", "Generic PETG @base", "GFSG99", _GENERIC_PETG),
    option("Bambu ABS @BBL X1C", "abs", "Bambu ABS @base", "GFSB00", _X1C_ABS, include=BBL_DUAL),
    option("Bambu TPU 95A HF @BBL X1C", "tpu", "Bambu TPU 95A HF @base", "GFSU00_00", _X1C_TPU, include=BBL_DUAL),
    option("Bambu PLA-CF @BBL X1C", "pla_cf", "Bambu PLA-CF @base", "GFSA50_01", _X1C_PLA_CF, include=BBL_DUAL),
    option("Bambu PLA Basic @BBL X1C 0.6 nozzle", "pla", "Bambu PLA Basic @base", "GFSA00_33", _X1C_PLA,
           include=BBL_DUAL),
    option("Bambu PETG HF @BBL X1C 0.6 nozzle", "petg", "Bambu PETG HF @base", "GFSG02_37", _X1C_PETG_HF,
           include=BBL_DUAL),
    option("Bambu ABS @BBL X1C 0.6 nozzle", "abs", "Bambu ABS @base", "GFSB00_40", _X1C_ABS, include=BBL_DUAL),
    option("Bambu PLA-CF @BBL X1C 0.8 nozzle", "pla_cf", "Bambu PLA-CF @base", "GFSA50_02",
           {**_X1C_PLA_CF, "filament_max_volumetric_speed": "18"}, include=BBL_DUAL),
    option("Bambu PLA Basic @BBL P1S 0.4 nozzle", "pla", "Bambu PLA Basic @base", "GFSA00_34", _X1C_PLA,
           include=BBL_DUAL),
    option("Bambu PETG HF @BBL P1S 0.4 nozzle", "petg", "Bambu PETG HF @base", "GFSG02_36", _X1C_PETG_HF,
           include=BBL_DUAL),
    option("Bambu ABS @BBL P1S 0.4 nozzle", "abs", "Bambu ABS @base", "GFSB00_38", _X1C_ABS, include=BBL_DUAL),
    option("Bambu TPU 95A HF @BBL P1S", "tpu", "Bambu TPU 95A HF @base", "GFSU00_03", _X1C_TPU, include=BBL_DUAL),
    # The A1 presets include no extruder template.
    option("Bambu PLA Basic @BBL A1", "pla", "Bambu PLA Basic @base", "GFSA00_04",
           fil("220", "220", ("60", "80"), "21", "1.26", "24.99", "0.98", "190", "240", "65", "65", "35", "0")),
    option("Bambu PETG HF @BBL A1", "petg", "Bambu PETG HF @base", "GFSG02_03",
           fil("240", "230", ("30", "50"), "18", "1.28", "24.99", "0.94", "230", "270", "70", "70", "0", "70")),
    option("Generic PETG @BBL A1", "petg", "Generic PETG @base", "GFSG99_03",
           fil("255", "255", ("40", "90"), "8", "1.27", "30", "0.95", "220", "270", "80", "80", "0", "70")),
    option("Bambu ABS @BBL A1", "abs", "Bambu ABS @base", "GFSB00_07",
           fil("270", "260", ("10", "20"), "16", "1.04", "24.99", "0.95", "240", "280", "100", "100", "0", "90",
               retract="0.4", filtration="1")),
    option("Bambu TPU 95A HF @BBL A1", "tpu", "Bambu TPU 95A HF @base", "GFSU00_06",
           fil("230", "230", ("100", "100"), "12", "1.22", "41.99", "1", "200", "250", "45", "45", "30", "30",
               retract="0.8")),
    option("Bambu PLA-CF @BBL A1", "pla_cf", "Bambu PLA-CF @base", "GFSA50_04",
           fil("230", "230", ("60", "80"), "15", "1.22", "34.99", "0.98", "210", "250", "65", "65", "45", "0",
               hrc="40")),
]
BBL_PROCESS_BASES = {
    "fdm_process_common": None, "fdm_process_single_common": "fdm_process_common",
    "fdm_process_single_0.12": "fdm_process_single_common", "fdm_process_single_0.20": "fdm_process_single_common",
    "fdm_process_single_0.24": "fdm_process_single_common",
    "fdm_process_single_0.18_nozzle_0.6": "fdm_process_single_common",
    "fdm_process_single_0.30_nozzle_0.6": "fdm_process_single_common",
    "fdm_process_single_0.42_nozzle_0.6": "fdm_process_single_common",
}
BBL_PROCESSES = [
    proc("0.12mm Fine @BBL X1C", "0.12", "Fine", "GP002", "fdm_process_single_0.12"),
    proc("0.20mm Standard @BBL X1C", "0.20", "Standard", "GP004", "fdm_process_single_0.20"),
    proc("0.24mm Draft @BBL X1C", "0.24", "Draft", "GP005", "fdm_process_single_0.24"),
    # The 0.6 nozzle has only Standard presets. The files of the 0.18 and 0.42 ones are not public:
    # their parents follow the 0.30 preset's pattern, and they carry no setting id.
    proc("0.18mm Standard @BBL X1C 0.6 nozzle", "0.18", "Standard", None, "fdm_process_single_0.18_nozzle_0.6"),
    proc("0.30mm Standard @BBL X1C 0.6 nozzle", "0.30", "Standard", "GP010", "fdm_process_single_0.30_nozzle_0.6"),
    proc("0.42mm Standard @BBL X1C 0.6 nozzle", "0.42", "Standard", None, "fdm_process_single_0.42_nozzle_0.6"),
    proc("0.12mm Fine @BBL A1", "0.12", "Fine", "GP077", "fdm_process_single_0.12"),
    proc("0.20mm Standard @BBL A1", "0.20", "Standard", "GP079", "fdm_process_single_0.20"),
    proc("0.24mm Draft @BBL A1", "0.24", "Draft", "GP081", "fdm_process_single_0.24"),
]
X1C_PROCESSES = ["0.12mm Fine @BBL X1C", "0.20mm Standard @BBL X1C", "0.24mm Draft @BBL X1C"]
BBL_OFFERS = {
    ("bambu:x1c", "0.4"): (X1C_PROCESSES, "0.20mm Standard @BBL X1C",
                           ["Bambu PLA Basic @BBL X1C", "Bambu PETG HF @BBL X1C", "Generic PETG", "Bambu ABS @BBL X1C",
                            "Bambu TPU 95A HF @BBL X1C", "Bambu PLA-CF @BBL X1C"]),
    ("bambu:x1c", "0.6"): (["0.18mm Standard @BBL X1C 0.6 nozzle", "0.30mm Standard @BBL X1C 0.6 nozzle",
                            "0.42mm Standard @BBL X1C 0.6 nozzle"], "0.30mm Standard @BBL X1C 0.6 nozzle",
                           ["Bambu PLA Basic @BBL X1C 0.6 nozzle", "Bambu PETG HF @BBL X1C 0.6 nozzle", "Generic PETG",
                            "Bambu ABS @BBL X1C 0.6 nozzle", "Bambu TPU 95A HF @BBL X1C",
                            "Bambu PLA-CF @BBL X1C 0.8 nozzle"]),
    # The P1S uses the X1 Carbon's processes.
    ("bambu:p1s", "0.4"): (X1C_PROCESSES, "0.20mm Standard @BBL X1C",
                           ["Bambu PLA Basic @BBL P1S 0.4 nozzle", "Bambu PETG HF @BBL P1S 0.4 nozzle", "Generic PETG",
                            "Bambu ABS @BBL P1S 0.4 nozzle", "Bambu TPU 95A HF @BBL P1S", "Bambu PLA-CF @BBL X1C"]),
    ("bambu:a1", "0.4"): (["0.12mm Fine @BBL A1", "0.20mm Standard @BBL A1", "0.24mm Draft @BBL A1"],
                          "0.20mm Standard @BBL A1",
                          ["Bambu PLA Basic @BBL A1", "Bambu PETG HF @BBL A1", "Generic PETG @BBL A1",
                           "Bambu ABS @BBL A1", "Bambu TPU 95A HF @BBL A1", "Bambu PLA-CF @BBL A1"]),
}

# ---- OrcaSlicer ------------------------------------------------------------------------------
ORCA_BBL_FILAMENTS = [
    option("Bambu PLA Basic @BBL X1C", "pla", "Bambu PLA Basic @base", "GFSA00", _X1C_PLA),
    option("Bambu PETG HF @BBL X1C", "petg", "Bambu PETG HF @base", "GFSG02_00", _X1C_PETG_HF),
    option("Generic PETG", "petg", "Generic PETG @base", "GFSG99", _GENERIC_PETG),
    option("Bambu ABS @BBL X1C", "abs", "Bambu ABS @base", "GFSB00", {**_X1C_ABS, "filament_retraction_length": "nil"}),  # Orca's own preset keeps the family retraction
    option("Bambu TPU 95A HF @BBL X1C", "tpu", "Bambu TPU 95A HF @base", "GFSU00_00", _X1C_TPU),
    option("Bambu PLA-CF @BBL X1C", "pla_cf", "Bambu PLA-CF @base", "GFSA50_01", _X1C_PLA_CF),
]
# The OrcaFilamentLibrary presets hang below the family presets, which carry the library's ids.
ORCA_LIBRARY_FILAMENTS = [
    option("Generic PLA @System", "pla", "fdm_filament_pla", "OGFSA04",
           fil("220", "220", ("100", "100"), "12", "1.24", "20", "0.98", "190", "240", "55", "55", "35", "0"),
           vendor="Generic", kind="PLA"),
    option("Generic PETG @System", "petg", "fdm_filament_pet", "OGFSA04",
           fil("255", "255", ("20", "100"), "12", "1.27", "30", "1", "220", "260", "80", "80", "60", "0"),
           filament_id="OGFG99", vendor="Generic", kind="PETG"),
    option("Generic ABS @System", "abs", "fdm_filament_abs", "OGFSA04",
           fil("260", "260", ("10", "80"), "12", "1.04", "20", "0.926", "240", "280", "100", "100", "0", "100",
               filtration="0"),
           filament_id="OGFB99", vendor="Generic", kind="ABS"),
    option("Generic TPU @System", "tpu", "fdm_filament_tpu", "OGFSA04",
           fil("240", "240", ("100", "100"), "3.2", "1.24", "20", "1", "200", "250", "35", "35", "30", "30",
               retract="0.4"), filament_id="OGFU99", vendor="Generic", kind="TPU"),
    option("Generic PLA-CF @System", "pla_cf", "fdm_filament_pla", "OGFSA04",
           fil("220", "220", ("100", "100"), "12", "1.24", "20", "0.95", "190", "240", "55", "55", "35", "0"),
           filament_id="OGFL98", vendor="Generic", kind="PLA-CF"),
]
ORCA_FAMILY_IDS = {("OrcaFilamentLibrary", "fdm_filament_pla"): "OGFL99",
                   ("OrcaFilamentLibrary", "fdm_filament_pet"): "OGFG99"}
ORCA_PROCESS_BASES = {
    "fdm_process_common": None, "fdm_process_bbl_common": "fdm_process_common",
    "fdm_process_bbl_0.12": "fdm_process_bbl_common", "fdm_process_bbl_0.20": "fdm_process_bbl_common",
    "fdm_process_bbl_0.24": "fdm_process_bbl_common", "fdm_process_voron_common": "fdm_process_common",
}
ORCA_PROCESSES = [
    proc("0.12mm Fine @BBL X1C", "0.12", "Fine", "GP002", "fdm_process_bbl_0.12"),
    proc("0.20mm Standard @BBL X1C", "0.20", "Standard", "GP004", "fdm_process_bbl_0.20"),
    proc("0.24mm Draft @BBL X1C", "0.24", "Draft", "GP005", "fdm_process_bbl_0.24"),
    proc("0.12mm Fine @Voron", "0.12", "Fine", "GP004", "fdm_process_voron_common"),
    proc("0.20mm Standard @Voron", "0.20", "Standard", "GP004", "fdm_process_voron_common"),
    proc("0.24mm Draft @Voron", "0.24", "Draft", "GP004", "fdm_process_voron_common"),
]
ORCA_OFFERS = {
    ("bambu:x1c", "0.4"): (X1C_PROCESSES, "0.20mm Standard @BBL X1C", [f["name"] for f in ORCA_BBL_FILAMENTS]),
    ("voron:v2_4_350", "0.4"): (["0.12mm Fine @Voron", "0.20mm Standard @Voron", "0.24mm Draft @Voron"],
                                "0.20mm Standard @Voron", [f["name"] for f in ORCA_LIBRARY_FILAMENTS]),
}

# ---- QIDIStudio --------------------------------------------------------------------------------
# QIDI's leaf presets repeat an id of their own ("GFB99") over the product's; the X 4 Series leaves do not.
def qidi_set(tag, series, ids, leaf_ids, setting_ids, pa):
    leaf = f"@Qidi {tag} 0.4 nozzle"
    rows = [
        ("QIDI PLA Rapido", "pla", fil("210", "210", ("100", "100"), "24.5", "1.24", "0", "0.98", "190", "240", "60",
                                       "60", "45", "60", pa=pa[0], pa_on="1", filtration="1")),
        ("QIDI PLA Basic", "pla", fil("210", "210", ("100", "100"), "18", "1.24", "0", "0.98", "190", "240", "60", "60",
                                      "45", "60", pa=pa[1], pa_on="1", filtration="1")),
        ("QIDI PETG Basic", "petg", fil("250", "250", ("10", "40"), "15", "1.24", "0", "0.95", "240", "280", "80", "80",
                                        "60", "80", pa=pa[2], pa_on="1", filtration="1")),
        ("Generic PETG", "petg", fil("250", "245", ("40", "90"), "12", "1.27", "0", "0.95", "220", "270", "80", "80",
                                     "60", "80", pa="0.056", pa_on="1", filtration="1")),
        ("QIDI ABS Rapido", "abs", fil("260", "250", ("20", "80"), "24.5", "1.05", "0", "0.95", "240", "280", "90", "90",
                                       "80", "90", pa=pa[3], pa_on="1", filtration="1", chamber="55")),
        ("QIDI TPU 95A-HF", "tpu", fil("230", "230", ("100", "100"), "4", "1.15", "0", "1", "200", "250", "35", "35",
                                       "30", "35", pa="0.1", pa_on="1", filtration="1")),
        ("QIDI PET-CF", "pet_cf", fil("280", "280", ("20", "40"), "8", "1.3", "0", "1", "280", "320", "80", "80", "70",
                                      "80", pa="0.032", pa_on="1", filtration="1")),
        ("QIDI PLA-CF", "pla_cf", fil("220", "220", ("100", "100"), "15", "1.25", "0", "0.93", "210", "250", "60", "60",
                                      "45", "60", pa="0.034", pa_on="1", filtration="1")),
    ]
    return [option(f"{product} {leaf}", material, f"{product}@{series}", setting_ids[material],
                   values, filament_id=leaf_ids.get(product))
            for product, material, values in rows]


def qidi_bases(series, ids):
    kinds = {"QIDI PLA Rapido": ("QIDI", "PLA"), "QIDI PLA Basic": ("QIDI", "PLA"), "QIDI PETG Basic": ("QIDI", "PETG"),
             "Generic PETG": ("Generic", "PETG"), "QIDI ABS Rapido": ("QIDI", "ABS"),
             "QIDI TPU 95A-HF": ("QIDI", "TPU"), "QIDI PET-CF": ("QIDI", "PET-CF"), "QIDI PLA-CF": ("QIDI", "PLA-CF")}
    return {f"{product}@{series}": base(ids[product], *kinds[product], "fdm_filament_common") for product in kinds}


Q_SERIES_IDS = {"QIDI PLA Rapido": "GFL99", "QIDI PLA Basic": "GFL99", "QIDI PETG Basic": "GFG99",
                "Generic PETG": "GFG99", "QIDI ABS Rapido": "GFB99", "QIDI TPU 95A-HF": "GFU99",
                "QIDI PET-CF": "GFN98", "QIDI PLA-CF": "GFL98"}
X4_IDS = {"QIDI PLA Rapido": "QD_0_1_1", "QIDI PLA Basic": "QD_0_1_7", "QIDI PETG Basic": "QD_0_1_39",
          "Generic PETG": "QD_0_0_41", "QIDI ABS Rapido": "QD_0_1_11", "QIDI TPU 95A-HF": "QD_0_1_50",
          "QIDI PET-CF": "QD_0_1_37", "QIDI PLA-CF": "QD_0_1_5"}
Q1_LEAF_IDS = {product: "GFB99" for product in Q_SERIES_IDS}
Q1_LEAF_IDS["QIDI PLA-CF"] = "GPC99"
QIDI_FILAMENTS = {
    "Q Series": qidi_set("Q1 Pro", "Q-Series", Q_SERIES_IDS, Q1_LEAF_IDS,
                         {"pla": "GFSA04", "petg": "GFSA04", "abs": "GFSA04", "tpu": "GFSA04", "pet_cf": "GFSA04",
                          "pla_cf": "GPC99"}, pa=("0.042", "0.042", "0.042", "0.035")),
    "X 4 Series": qidi_set("X-Plus 4", "X4", X4_IDS, {},
                           {"pla": "GFSL99", "petg": "GFSG99", "abs": "GFSA04", "tpu": "GFSR99", "pet_cf": "GFSN99",
                            "pla_cf": "GFSL98"}, pa=("0.034", "0.038", "0.054", "0.03")),
}
QIDI_BASES = {"Q Series": qidi_bases("Q-Series", Q_SERIES_IDS), "X 4 Series": qidi_bases("X4", X4_IDS)}
QIDI_PROCESSES = [proc(f"{layer}mm {quality} @{tag}", layer, quality, "GP004", "fdm_process_common")
                  for tag in ("Q1 Pro", "XPlus4")
                  for layer, quality in (("0.12", "Fine"), ("0.20", "Standard"), ("0.24", "Draft"))]
QIDI_OFFERS = {
    (uid, "0.4"): ([f"{layer} @{tag}" for layer in ("0.12mm Fine", "0.20mm Standard", "0.24mm Draft")],
                   f"0.20mm Standard @{tag}", [f["name"] for f in QIDI_FILAMENTS[vendor]])
    for uid, tag, vendor in (("qidi:q1_pro", "Q1 Pro", "Q Series"), ("qidi:x_plus_4", "XPlus4", "X 4 Series"))
}

# ---- ElegooSlicer ------------------------------------------------------------------------------
ELEGOO_BASES = {
    "Elegoo PLA @base": base("EPLAB00", "Elegoo", "PLA", "fdm_filament_pla"),
    "Elegoo PETG PRO @base": base("EPETGPROB00", "Elegoo", "PETG", "fdm_filament_pet"),
    "Elegoo Generic ABS @base": base("EGABSB00", "Generic", "ABS", "fdm_filament_abs"),
    "Elegoo ASA @base": base("EASAB00", "Elegoo", "ASA", "fdm_filament_asa"),
    "Elegoo TPU 95A @base": base("ETPU95AB00", "Elegoo", "TPU", "fdm_filament_tpu"),
    "Elegoo PLA-CF @base": base("EPLACFB00", "Elegoo", "PLA-CF", "fdm_filament_pla"),
}
_ELEGOO_PETG = fil("240", "240", ("10", "40"), "8", "1.25", "0", "0.98", "230", "270", "70", "70", "0", "70")
_ELEGOO_TPU = fil("225", "225", ("100", "100"), "3.2", "1.21", "0", "0.96", "200", "250", "35", "35", "30", "30",
                  retract="0.4")
_ELEGOO_PLA_CF = fil("220", "220", ("60", "80"), "21", "1.21", "0", "0.98", "190", "240", "60", "65", "45", "0",
                     hrc="40")
ELEGOO_FILAMENTS = [
    option("Elegoo PLA @ECC", "pla", "Elegoo PLA @base", "EPLAECC",
           fil("210", "210", ("50", "100"), "21", "1.25", "0", "0.98", "190", "240", "60", "55", "35", "0",
               pa="0.024")),
    option("Elegoo PETG PRO @ECC", "petg", "Elegoo PETG PRO @base", "EPETGPROECC", {**_ELEGOO_PETG,
                                                                                 "pressure_advance": "0.024"}),
    # Elegoo has no ABS of its own; its generic ABS preset serves the Centauri Carbon only.
    option("Elegoo Generic ABS", "abs", "Elegoo Generic ABS @base", "EGABS00",
           fil("270", "260", ("10", "80"), "12", "1.04", "0", "0.98", "240", "280", "90", "90", "0", "90",
               filtration="0")),
    option("Elegoo TPU 95A @ECC", "tpu", "Elegoo TPU 95A @base", "ETPU95AECC", {**_ELEGOO_TPU,
                                                                             "pressure_advance": "0.024"}),
    option("Elegoo PLA-CF @ECC", "pla_cf", "Elegoo PLA-CF @base", "EPLACFECC", {**_ELEGOO_PLA_CF,
                                                                             "pressure_advance": "0.024"}),
    # The Neptune 4 Pro defaults to the printer-neutral "Elegoo PLA" (an empty compatible_printers list).
    option("Elegoo PLA", "pla", "Elegoo PLA @base", "EPLA00",
           fil("220", "220", ("50", "100"), "15", "1.25", "0", "0.98", "190", "240", "60", "55", "35", "0"),
           compatible=[]),
    option("Elegoo PLA @EN4 Series", "pla", "Elegoo PLA @base", "EPLAEN4",
           fil("220", "220", ("50", "100"), "16", "1.25", "0", "0.98", "190", "240", "60", "55", "35", "0")),
    option("Elegoo PETG PRO @EN4 Series", "petg", "Elegoo PETG PRO @base", "EPETGPROEN4", _ELEGOO_PETG),
    # No ABS preset names the Neptune 4 series; ASA is the styrenic material it offers.
    option("Elegoo ASA @EN4 Series", None, "Elegoo ASA @base", "EASAEN4",
           fil("270", "270", ("10", "80"), "12", "1.1", "0", "0.98", "240", "280", "90", "90", "0", "90",
               filtration="0")),
    option("Elegoo TPU 95A @EN4 Series", "tpu", "Elegoo TPU 95A @base", "ETPU95AEN4", _ELEGOO_TPU),
    option("Elegoo PLA-CF @EN4 Series", "pla_cf", "Elegoo PLA-CF @base", "EPLACFEN4", _ELEGOO_PLA_CF),
]
ELEGOO_PROCESS_BASES = {"fdm_process_common": None, "fdm_process_elegoo_common": "fdm_process_common",
                        "fdm_process_elegoo_04020": "fdm_process_elegoo_common"}
# Fine and Draft inherit the machine's Standard preset and set no type, instantiation or printers.
ELEGOO_PROCESSES = [
    p for tag, setting_id in (("CC", "PECC04020"), ("N4Pro", "PEN4Pro04020")) for p in (
        proc(f"0.20mm Standard @Elegoo {tag} 0.4 nozzle", "0.20", "Standard", setting_id, "fdm_process_elegoo_04020"),
        proc(f"0.12mm Fine @Elegoo {tag} 0.4 nozzle", "0.12", "Fine", None, f"0.20mm Standard @Elegoo {tag} 0.4 nozzle"),
        proc(f"0.24mm Draft @Elegoo {tag} 0.4 nozzle", "0.24", "Draft", None,
             f"0.20mm Standard @Elegoo {tag} 0.4 nozzle"))
]
ELEGOO_OFFERS = {
    ("elegoo:centauri_carbon", "0.4"): (
        [f"{q} @Elegoo CC 0.4 nozzle" for q in ("0.12mm Fine", "0.20mm Standard", "0.24mm Draft")],
        "0.20mm Standard @Elegoo CC 0.4 nozzle", [f["name"] for f in ELEGOO_FILAMENTS[:5]]),
    ("elegoo:neptune_4_pro", "0.4"): (
        [f"{q} @Elegoo N4Pro 0.4 nozzle" for q in ("0.12mm Fine", "0.20mm Standard", "0.24mm Draft")],
        "0.20mm Standard @Elegoo N4Pro 0.4 nozzle", [f["name"] for f in ELEGOO_FILAMENTS[5:]]),
}

# ---- AnycubicSlicerNext ------------------------------------------------------------------------
# Anycubic's products hang below "... @acbase" presets that inherit fdm_filament_common directly and
# carry the id again on every leaf. Anycubic publishes no fibre-filled preset.
ANYCUBIC_BASES = {
    f"Anycubic {kind} @acbase": base(fid, "Anycubic", kind, "fdm_filament_common")
    for kind, fid in (("PLA", "GFL99"), ("PETG", "GFG99"), ("ABS", "GFB99"), ("TPU", "GFU99"))
}
ANYCUBIC_VALUES = {
    "Kobra S1": {
        "PLA": fil("205", "215", ("100", "100"), "12", "1.24", "20", "0.98", "190", "240", "55", "55", "35", "0",
                   pa="0.035", pa_on="1", filtration="1"),
        "PETG": fil("230", "230", ("30", "90"), "12", "1.27", "30", "0.96", "220", "260", "75", "75", "35", "0",
                    pa="0.04", pa_on="1", retract="0.8"),
        "ABS": fil("250", "250", ("10", "80"), "15", "1.04", "20", "0.95", "240", "280", "100", "100", "35", "0",
                   pa="0.04", pa_on="1"),
        "TPU": fil("205", "215", ("100", "100"), "3.2", "1.24", "20", "1", "190", "240", "35", "35", "35", "0",
                   pa="0.02", pa_on="0", retract="1"),
    },
    "Kobra 3": {
        "PLA": fil("210", "220", ("60", "80"), "12", "1.24", "20", "0.96", "190", "230", "60", "60", "35", "0",
                   pa="0.05", pa_on="0", hrc="0"),
        "PETG": fil("230", "230", ("15", "80"), "8", "1.23", "0", "0.95", "190", "230", "70", "70", "35", "0",
                    pa="0.05", pa_on="0", retract="2", hrc="0"),
        "ABS": fil("250", "250", ("1", "15"), "5", "1.05", "0", "0.98", "190", "230", "90", "90", "35", "0",
                   pa="0.05", pa_on="0", retract="2", hrc="0"),
        "TPU": fil("210", "230", ("80", "100"), "3.2", "1.23", "0", "1", "190", "230", "60", "60", "35", "0",
                   pa="0.05", pa_on="0", retract="2", hrc="0"),
    },
}
ANYCUBIC_FILAMENTS = [
    option(f"Anycubic {kind} @Anycubic {machine} 0.4 nozzle", material, f"Anycubic {kind} @acbase", "GFSA04",
           ANYCUBIC_VALUES[machine][kind], filament_id=ANYCUBIC_BASES[f"Anycubic {kind} @acbase"]["filament_id"])
    for machine in ("Kobra S1", "Kobra 3")
    for kind, material in (("PLA", "pla"), ("PETG", "petg"), ("ABS", "abs"), ("TPU", "tpu"))
]
ANYCUBIC_PROCESS_BASES = {"fdm_process_common": None}
# Anycubic names its processes "0.NNmm Standard" and "0.NNmm High Quality", each inheriting fdm_process_common
# directly. Its process list names nine for the Kobra 3 0.4 (0.28mm Standard and three High Quality ones
# besides these); only the ones whose files are public are packaged.
ANYCUBIC_PROCESS_NAMES = {
    "Kobra S1": ["0.08mm Standard", "0.12mm Standard", "0.16mm Standard", "0.20mm Standard", "0.24mm Standard",
                 "0.28mm Standard", "0.20mm High Quality"],
    "Kobra 3": ["0.08mm Standard", "0.12mm Standard", "0.16mm Standard", "0.20mm Standard", "0.24mm Standard"],
}
# The vendor's values replace the generic ones a quality name would bring, so every one starts as a Standard.
ANYCUBIC_PROCESSES = [proc(f"{process} @Anycubic {machine} 0.4 nozzle", process[:4], "Standard", "GP004",
                           "fdm_process_common")
                      for machine, processes in ANYCUBIC_PROCESS_NAMES.items() for process in processes]
ANYCUBIC_OFFERS = {
    (uid, "0.4"): ([f"{process} @Anycubic {machine} 0.4 nozzle" for process in ANYCUBIC_PROCESS_NAMES[machine]],
                   f"0.20mm Standard @Anycubic {machine} 0.4 nozzle",
                   [f["name"] for f in ANYCUBIC_FILAMENTS if f"@Anycubic {machine} " in f["name"]])
    for uid, machine in (("anycubic:kobra_s1", "Kobra S1"), ("anycubic:kobra_3", "Kobra 3"))
}

# ---- FlashStudio -------------------------------------------------------------------------------
# Flashforge's generic presets are abstract and carry the ids; its branded presets inherit them
# directly. The AD5X has its own branded set.
FLASHFORGE_BASES = {
    "Flashforge Generic PLA": base("GFL99", "Generic", "PLA", "fdm_filament_pla"),
    "Flashforge Generic PETG": base("GFG99", "Generic", "PETG", "fdm_filament_pet"),
    "Flashforge Generic ABS": base("GFB99", "Generic", "ABS", "fdm_filament_abs"),
    # The vendor gives its generic TPU the PETG id.
    "Flashforge Generic TPU": base("GFG99", "Generic", "TPU", "fdm_filament_tpu"),
    "Flashforge Generic PLA-CF10": base("GFL99", "Generic", "PLA-CF", "fdm_filament_pla"),
}
_FF_PLA = fil("220", "220", ("100", "100"), "25", "1.24", "20", "0.98", "190", "230", "50", "60", "60", "60",
              pa="0.025", pa_on="1")
_FF_PETG = fil("265", "255", ("80", "100"), "12", "1.27", "30", "1", "220", "265", "70", "85", "85", "85",
               pa="0.046", pa_on="1")
_FF_ABS = fil("265", "265", ("10", "20"), "15", "1.04", "20", "0.98", "230", "270", "105", "80", "80", "80",
              pa="0.04", pa_on="1")
_FF_TPU = fil("225", "225", ("100", "100"), "3.5", "1.24", "20", "1", "190", "250", "45", "60", "60", "60",
              pa="0.035", pa_on="1", retract="1.2", hrc="0")
_FF_PLA_CF = fil("220", "220", ("100", "100"), "20", "1.24", "20", "1", "190", "230", "50", "60", "60", "60",
                 pa="0.025", pa_on="1", hrc="0")
FLASHFORGE_FILAMENTS = [
    option("Flashforge PLA Basic", "pla", "Flashforge Generic PLA", "GFSA04", _FF_PLA),
    option("Flashforge PETG Basic", "petg", "Flashforge Generic PETG", "GFSA04", _FF_PETG),
    option("Flashforge ABS Basic", "abs", "Flashforge Generic ABS", "GFSA04_02", _FF_ABS),
    option("Flashforge TPU 95A", "tpu", "Flashforge Generic TPU", "GFSA04", _FF_TPU),
    option("Flashforge PLA-CF", "pla_cf", "Flashforge Generic PLA-CF10", "GFSA04", _FF_PLA_CF),
    option("Flashforge PLA Basic @FF AD5X", "pla", "Flashforge Generic PLA", "GFSA04",
           fil("210", "215", ("100", "100"), "21", "1.24", "20", "0.98", "190", "230", "60", "60", "45", "60",
               pa="0.0325", pa_on="1")),
    option("Flashforge PETG Pro @FF AD5X", "petg", "Flashforge Generic PETG", "GFSA04",
           fil("265", "265", ("10", "50"), "10", "1.27", "30", "0.98", "220", "270", "75", "75", "0", "75",
               pa="0.04", pa_on="1")),
    option("Flashforge HS PETG @FF AD5X", "petg", "Flashforge Generic PETG", "GFSA04",
           fil("235", "240", ("80", "100"), "12", "1.27", "30", "0.98", "220", "260", "75", "75", "0", "75",
               pa="0.04", pa_on="1")),
    option("Flashforge ABS Basic @FF AD5X", "abs", "Flashforge Generic ABS", "GFSA04",
           fil("260", "265", ("10", "20"), "20", "1.04", "20", "0.96", "230", "270", "100", "100", "0", "100",
               pa="0.04", pa_on="1")),
    option("Flashforge TPU 95A @FF AD5X", "tpu", "Flashforge Generic TPU", "GFSA04",
           fil("225", "225", ("100", "100"), "3.6", "1.24", "20", "1", "190", "250", "45", "45", "40", "45",
               pa="0.035", pa_on="1", retract="1.2", hrc="0")),
    option("Flashforge PLA-CF @FF AD5X", "pla_cf", "Flashforge Generic PLA-CF10", "GFSA04",
           fil("210", "215", ("100", "100"), "18", "1.24", "20", "0.98", "190", "230", "60", "60", "45", "60",
               pa="0.025", pa_on="1", hrc="0")),
]
FLASHFORGE_PROCESS_BASES = {"fdm_process_common": None, "fdm_process_flashforge_common": "fdm_process_common",
                            "fdm_process_flashforge_0.20": "fdm_process_flashforge_common"}
_AD5M_PRO_STANDARD = "0.20mm Standard @Flashforge AD5M Pro 0.4 Nozzle"
FLASHFORGE_PROCESSES = [
    proc(_AD5M_PRO_STANDARD, "0.20", "Standard", "GP002", "fdm_process_flashforge_0.20"),
    proc("0.12mm Fine @Flashforge AD5M Pro 0.4 Nozzle", "0.12", "Fine", None, _AD5M_PRO_STANDARD),
    proc("0.24mm Draft @Flashforge AD5M Pro 0.4 Nozzle", "0.24", "Draft", None, _AD5M_PRO_STANDARD),
    # The AD5X's own processes inherit the Adventurer 5M Pro's standard preset.
    proc("0.16mm Standard @FF AD5X", "0.16", "Standard", "GP002", _AD5M_PRO_STANDARD),
    proc("0.20mm Standard @FF AD5X", "0.20", "Standard", "GP002", _AD5M_PRO_STANDARD),
    proc("0.24mm Draft @FF AD5X", "0.24", "Draft", "GP002", _AD5M_PRO_STANDARD),
]
FLASHFORGE_OFFERS = {
    ("flashforge:ad5x", "0.4"): (["0.16mm Standard @FF AD5X", "0.20mm Standard @FF AD5X", "0.24mm Draft @FF AD5X"],
                                 "0.20mm Standard @FF AD5X", [f["name"] for f in FLASHFORGE_FILAMENTS[5:]]),
    ("flashforge:adventurer_5m_pro", "0.4"): (
        ["0.12mm Fine @Flashforge AD5M Pro 0.4 Nozzle", _AD5M_PRO_STANDARD,
         "0.24mm Draft @Flashforge AD5M Pro 0.4 Nozzle"], _AD5M_PRO_STANDARD,
        [f["name"] for f in FLASHFORGE_FILAMENTS[:5]]),
}

# ---- SnapmakerOrca -----------------------------------------------------------------------------
# Snapmaker keeps two trees of family presets: fdm_filament_* below fdm_filament_common, and the
# "generic" ones below fdm_filament_common_generic. Its ids are long decimal numbers.
SNAPMAKER_BASES = {
    "Snapmaker PLA @U1 base": base("14170311270", "Snapmaker", "PLA", "fdm_filament_pla"),
    "Snapmaker PETG @U1 base": base("22090010620", "Snapmaker", "PETG", "fdm_filament_petg"),
    "Snapmaker ABS @U1 base": base("1682237920", "Snapmaker", "ABS", "fdm_filament_abs"),
    "Snapmaker TPU @U1 base": base("29716562900", "Snapmaker", "TPU", "fdm_filament_tpu"),
    "Generic PLA-CF @base": base("GFL98111", "Snapmaker", "PLA", "fdm_filament_pla_generic"),
    "Snapmaker PLA @J1 base": base("377675245", "Snapmaker", "PLA", "fdm_filament_pla"),
    "Snapmaker PETG @J1 base": base("1172603684", "Snapmaker", "PETG", "fdm_filament_petg"),
    "Snapmaker ABS @J1 base": base("1223824394", "Snapmaker", "ABS", "fdm_filament_abs"),
    "Snapmaker TPU @J1 base": base("4092268632", "Snapmaker", "TPU", "fdm_filament_tpu"),
    "Snapmaker PLA-CF @J1 base": base("3806593857", "Snapmaker", "PLA-CF", "fdm_filament_pla"),
}
# The vendor's presets set only the hot plate ("0", not for use, on the others). The textured plate
# keeps the hot plate's value here so that the packaged textured plate stays usable.
SNAPMAKER_FILAMENTS = [
    option("Snapmaker PLA @U1", "pla", "Snapmaker PLA @U1 base", "11953139350",
           fil("220", "220", ("100", "100"), "14", "1.24", "100", "0.98", "190", "240", "55", "55", "0", "0",
               pa="0.02", pa_on="0")),
    option("Snapmaker PETG @U1", "petg", "Snapmaker PETG @U1 base", "24520142710",
           fil("230", "250", ("0", "20"), "10", "1.25", "100", "0.95", "240", "270", "75", "75", "0", "0",
               pa="0.03", pa_on="0", retract="1.8")),
    option("Snapmaker ABS @U1", "abs", "Snapmaker ABS @U1 base", "937533070",
           fil("265", "280", ("10", "60"), "15", "1.04", "20", "0.95", "240", "280", "100", "100", "0", "0",
               pa="0.02", pa_on="1", chamber="60", toolchange="5")),
    option("Snapmaker TPU @U1", "tpu", "Snapmaker TPU @U1 base", "31642856830",
           fil("225", "230", ("70", "70"), "4.5", "1.22", "100", "1", "200", "250", "60", "60", "0", "0",
               pa="0.01", pa_on="0", retract="nil")),
    option("Snapmaker TPU 95A HF @U1", "tpu", "fdm_filament_tpu_generic", "GFSR99",
           fil("230", "230", ("10", "50"), "9", "1.24", "20", "1.067", "200", "250", "35", "35", "30", "30",
               pa="0.23", pa_on="0", retract="1", toolchange="6"), filament_id="GFU99", vendor="Snapmaker",
           kind="TPU"),
    option("Snapmaker PLA-CF @U1 0.4 nozzle", "pla_cf", "Generic PLA-CF @base", "GFSL9811",
           {**fil("240", "240", ("100", "100"), "15", "1.24", "20", "0.98", "200", "250", "65", "65", "45", "0",
                  pa="0.01", pa_on="1", retract="1", hrc="40", toolchange="5"), "filament_type": "PLA-CF"}),
    option("Snapmaker PLA @J1", "pla", "Snapmaker PLA @J1 base", "2479259696",
           fil("220", "220", ("100", "100"), "14", "1.24", "100", "0.98", "190", "240", "65", "65", "0", "0",
               pa="0.02", pa_on="1")),
    option("Snapmaker PETG @J1", "petg", "Snapmaker PETG @J1 base", "613683209",
           fil("255", "240", ("10", "30"), "10", "1.25", "100", "0.95", "240", "270", "75", "75", "0", "0",
               pa="0.03", pa_on="1", retract="1.8")),
    option("Snapmaker ABS @J1", "abs", "Snapmaker ABS @J1 base", "3810006449",
           fil("255", "265", ("22", "22"), "9.6", "1.04", "100", "0.95", "240", "280", "110", "110", "0", "0",
               pa="0.02", pa_on="1", retract="0.6")),
    option("Snapmaker TPU @J1", "tpu", "Snapmaker TPU @J1 base", "1751294412",
           fil("225", "230", ("70", "70"), "4.5", "1.22", "100", "1", "200", "250", "60", "60", "0", "0",
               pa="0.01", pa_on="0", retract="nil")),
    option("Snapmaker PLA-CF @J1", "pla_cf", "Snapmaker PLA-CF @J1 base", "3872452111",
           fil("230", "230", ("100", "100"), "15", "1.22", "100", "0.98", "210", "250", "55", "55", "0", "0",
               pa="0.02", pa_on="1", retract="2", hrc="40")),
]
SNAPMAKER_PROCESS_BASES = {
    "fdm_process_U1": None, "fdm_process_U1_common": "fdm_process_U1",
    "fdm_process_U1_0.12": "fdm_process_U1_common", "fdm_process_U1_0.20": "fdm_process_U1_common",
    "fdm_process_U1_0.24": "fdm_process_U1_common",
    "fdm_process_common": None, "fdm_process_idex": "fdm_process_common",
}
SNAPMAKER_PROCESSES = [
    proc("0.12 Fine @Snapmaker U1 (0.4 nozzle)", "0.12", "Fine", "GP002", "fdm_process_U1_0.12"),
    proc("0.20 Standard @Snapmaker U1 (0.4 nozzle)", "0.20", "Standard", "GP004", "fdm_process_U1_0.20"),
    proc("0.24 Draft @Snapmaker U1 (0.4 nozzle)", "0.24", "Draft", "GP005", "fdm_process_U1_0.24"),
    proc("0.12 Fine @Snapmaker J1 (0.4 nozzle)", "0.12", "Fine", "2089753458", "fdm_process_idex"),
    proc("0.16 Optimal @Snapmaker J1 (0.4 nozzle)", "0.16", "Optimal", "931476703", "fdm_process_idex"),
    proc("0.20 Standard @Snapmaker J1 (0.4 nozzle)", "0.20", "Standard", "4042107035", "fdm_process_idex"),
    proc("0.24 Draft @Snapmaker J1 (0.4 nozzle)", "0.24", "Draft", "2742890459", "fdm_process_idex"),
]
SNAPMAKER_OFFERS = {
    ("snapmaker:u1", "0.4"): ([p["name"] for p in SNAPMAKER_PROCESSES[:3]],
                              "0.20 Standard @Snapmaker U1 (0.4 nozzle)",
                              [f["name"] for f in SNAPMAKER_FILAMENTS[:6]]),
    ("snapmaker:j1", "0.4"): ([p["name"] for p in SNAPMAKER_PROCESSES[3:]],
                              "0.16 Optimal @Snapmaker J1 (0.4 nozzle)",
                              [f["name"] for f in SNAPMAKER_FILAMENTS[6:]]),
}

# Per target: abstract process presets, process options, product bases, filament options, and per
# machine and nozzle the offered process names, the default process and the offered filament names
# (the first is the default).
TARGET_PRESETS = {
    "BambuStudio": dict(process_bases=BBL_PROCESS_BASES, processes=BBL_PROCESSES, bases=BBL_BASES,
                        filaments=BBL_FILAMENTS, offers=BBL_OFFERS),
    "OrcaSlicer": dict(process_bases=ORCA_PROCESS_BASES, processes=ORCA_PROCESSES, bases=BBL_BASES,
                       filaments=ORCA_BBL_FILAMENTS + ORCA_LIBRARY_FILAMENTS, offers=ORCA_OFFERS,
                       family_ids=ORCA_FAMILY_IDS),
    "QIDIStudio": dict(process_bases={"fdm_process_common": None}, processes=QIDI_PROCESSES,
                       bases={**QIDI_BASES["Q Series"], **QIDI_BASES["X 4 Series"]},
                       filaments=QIDI_FILAMENTS["Q Series"] + QIDI_FILAMENTS["X 4 Series"], offers=QIDI_OFFERS),
    "ElegooSlicer": dict(process_bases=ELEGOO_PROCESS_BASES, processes=ELEGOO_PROCESSES, bases=ELEGOO_BASES,
                         filaments=ELEGOO_FILAMENTS, offers=ELEGOO_OFFERS),
    "AnycubicSlicerNext": dict(process_bases=ANYCUBIC_PROCESS_BASES, processes=ANYCUBIC_PROCESSES,
                               bases=ANYCUBIC_BASES, filaments=ANYCUBIC_FILAMENTS, offers=ANYCUBIC_OFFERS),
    "FlashStudio": dict(process_bases=FLASHFORGE_PROCESS_BASES, processes=FLASHFORGE_PROCESSES,
                        bases=FLASHFORGE_BASES, filaments=FLASHFORGE_FILAMENTS, offers=FLASHFORGE_OFFERS),
    "SnapmakerOrca": dict(process_bases=SNAPMAKER_PROCESS_BASES, processes=SNAPMAKER_PROCESSES,
                          bases=SNAPMAKER_BASES, filaments=SNAPMAKER_FILAMENTS, offers=SNAPMAKER_OFFERS),
}
