"""Printers, plates and filament presets shipped for each target slicer."""

TEXTURED_PEI = ("build_plate:textured_pei", "Textured PEI Plate", "textured_plate")
SMOOTH_PEI = ("build_plate:smooth_pei", "High Temp Plate", "hot_plate")
COOL_PLATE = ("build_plate:cool_plate", "Cool Plate", "cool_plate")
ENGINEERING_PLATE = ("build_plate:engineering_plate", "Engineering Plate", "eng_plate")
# OrcaSlicer labels this plate "Cool Plate (SuperTack)" but saves the same value as Bambu Studio.
SUPERTACK = ("build_plate:supertack", "Supertack Plate", "supertack_plate")
TEXTURED_COOL_PLATE = ("build_plate:textured_cool_plate", "Textured Cool Plate", "textured_cool_plate")

BUILD_PLATE_NAMES = {
    "build_plate:textured_pei": "Textured PEI plate",
    "build_plate:smooth_pei": "Smooth PEI / high temperature plate",
    "build_plate:cool_plate": "Cool plate",
    "build_plate:engineering_plate": "Engineering plate",
    "build_plate:supertack": "Cool plate SuperTack",
    "build_plate:textured_cool_plate": "Textured cool plate",
    "build_plate:satin_sheet": "Satin spring steel sheet",
}

# Slicer families that keep process speeds and accelerations as one value per extruder.
PER_EXTRUDER_PROCESS_FAMILIES = {"bbl", "qdt"}

NOZZLE_NAMES = {"nozzle:0.4mm": "0.4 mm nozzle", "nozzle:0.6mm": "0.6 mm nozzle"}


def square_bed(width, depth, x0=0, y0=0):
    return [f"{x0}x{y0}", f"{x0 + width}x{y0}", f"{x0 + width}x{y0 + depth}", f"{x0}x{y0 + depth}"]


# Process presets per nozzle: (layer height, quality word).
PROCESS_LADDER = {
    "0.4": [("0.12", "Fine"), ("0.20", "Standard"), ("0.28", "Extra Draft")],
    "0.6": [("0.18", "Fine"), ("0.30", "Standard"), ("0.42", "Extra Draft")],
}

# A filament preset: (name, material uid, native filament id, brand product name).
def bambu_filaments(tag):
    return [
        (f"Bambu PLA Basic {tag}", "pla", "GFA00", "Bambu PLA Basic"),
        (f"Bambu PETG HF {tag}", "petg", "GFG02", "Bambu PETG HF"),
        (f"Generic PETG {tag}", "petg", "GFG99", "Generic PETG"),
        (f"Bambu ABS {tag}", "abs", "GFB00", "Bambu ABS"),
        (f"Bambu TPU 95A HF {tag}", "tpu", "GFU00", "Bambu TPU 95A HF"),
        (f"Bambu PLA-CF {tag}", "pla_cf", "GFA50", "Bambu PLA-CF"),
    ]


BBL_X1C_FILAMENTS = bambu_filaments("@BBL X1C")
BBL_A1_FILAMENTS = bambu_filaments("@BBL A1")
ORCA_LIBRARY_FILAMENTS = [
    ("Generic PLA @System", "pla", "OGFL99", "Generic PLA"),
    ("Generic PETG @System", "petg", "OGFG99", "Generic PETG"),
    ("Generic ABS @System", "abs", "OGFB99", "Generic ABS"),
    ("Generic TPU @System", "tpu", "OGFU99", "Generic TPU"),
    ("Generic PLA-CF @System", "pla_cf", "OGFL98", "Generic PLA-CF"),
]


def qidi_filaments(machine_tag):
    return [
        # QIDI's machines default to PLA Rapido, so it is the one bound to the canonical PLA.
        (f"QIDI PLA Rapido @{machine_tag}", "pla", "GFL95", "QIDI PLA Rapido"),
        (f"QIDI PLA Basic @{machine_tag}", "pla", "GFL94", "QIDI PLA Basic"),
        (f"Generic PETG @{machine_tag}", "petg", "GFG99", "Generic PETG"),
        (f"QIDI ABS Rapido @{machine_tag}", "abs", "GFB01", "QIDI ABS Rapido"),
        (f"QIDI TPU 95A-HF @{machine_tag}", "tpu", "GFU01", "QIDI TPU 95A-HF"),
        (f"QIDI PET-CF @{machine_tag}", "pet_cf", "GFT02", "QIDI PET-CF"),
    ]


def brand_filaments(brand, tag, id_prefix, petg_name="PETG", tpu_name="TPU 95A", fibre=("PLA-CF", "pla_cf"),
                    abs_preset=None):
    """A vendor's own presets for one machine; `abs_preset` names a machine-independent ABS preset instead."""
    abs_name = abs_preset or f"{brand} ABS {tag}"
    return [
        (f"{brand} PLA {tag}", "pla", f"{id_prefix}01", f"{brand} PLA"),
        (f"{brand} {petg_name} {tag}", "petg", f"{id_prefix}02", f"{brand} {petg_name}"),
        (abs_name, "abs", f"{id_prefix}03", abs_preset or f"{brand} ABS"),
        (f"{brand} {tpu_name} {tag}", "tpu", f"{id_prefix}04", f"{brand} {tpu_name}"),
        (f"{brand} {fibre[0]} {tag}", fibre[1], f"{id_prefix}05", f"{brand} {fibre[0]}"),
    ]


FLASHFORGE_GENERIC_TPU = ("Flashforge Generic TPU", "tpu", "FFG04", "Flashforge Generic TPU")


def flashforge_filaments():
    return [
        ("Flashforge Generic PLA", "pla", "FFG01", "Flashforge Generic PLA"),
        ("Flashforge Generic PETG", "petg", "FFG02", "Flashforge Generic PETG"),
        ("Flashforge Generic ABS", "abs", "FFG03", "Flashforge Generic ABS"),
        FLASHFORGE_GENERIC_TPU,
        ("Flashforge Generic PLA-CF10", "pla_cf", "FFG05", "Flashforge Generic PLA-CF10"),
    ]


# The AD5X has Flashforge's own product presets; TPU only as the generic preset.
AD5X_FILAMENTS = [
    ("Flashforge PLA Basic @FF AD5X", "pla", "FFA01", "Flashforge PLA Basic"),
    ("Flashforge PETG Pro @FF AD5X", "petg", "FFA02", "Flashforge PETG Pro"),
    ("Flashforge ABS Basic @FF AD5X", "abs", "FFA03", "Flashforge ABS Basic"),
    FLASHFORGE_GENERIC_TPU,
    ("Flashforge PLA-CF @FF AD5X", "pla_cf", "FFA05", "Flashforge PLA-CF"),
]


BBL_START = """;===== machine: {model} =========================
;===== start printer sound ================
M17
M400 S1
M1006 S1
M1006 W
;===== reset machine status =================
G91
M17 Z0.4 ; lower the z-motor current
G380 S2 Z30 F300 ; G380 is same as G38; lower the hotbed , to prevent the nozzle is below the hotbed
G90
M17 X1.2 Y1.2 Z0.75 ; reset motor current to default
M960 S5 P1 ; turn on logo lamp
M220 S100 ;Reset Feedrate
M221 S100 ;Reset Flowrate
M73.2   R1.0 ;Reset left time magnitude
;===== heatbed preheat ====================
M1002 gcode_claim_action : 2
M140 S[bed_temperature_initial_layer_single] ;set bed temp
M190 S[bed_temperature_initial_layer_single] ;wait for bed temp
;===== home ===============================
G28
M104 S[nozzle_temperature_initial_layer]
M109 S[nozzle_temperature_initial_layer]
;===== nozzle load line ===============================
G90
M83
G1 Z0.2
G0 X240 E15 F{outer_wall_volumetric_speed/(0.3*0.5)     * 60}
G0 Y11 E0.700 F{outer_wall_volumetric_speed/(0.3*0.5)/ 4 * 60}
G0 X239.5
G0 X18 E15 F{outer_wall_volumetric_speed/(0.3*0.5)     * 60}
M400
"""

BBL_END = """;===== date: 20250318 =====================
M400 ; wait for buffer to clear
G92 E0 ; zero the extruder
G1 E-0.8 F1800 ; retract
G1 Z{max_layer_z + 0.5} F900 ; lower z a little
G1 X65 Y245 F12000 ; move to safe pos
G1 Y265 F3000
M140 S0 ; turn off bed
M106 S0 ; turn off fan
M106 P2 S0 ; turn off remote part cooling fan
M106 P3 S0 ; turn off chamber cooling fan
M104 S0 ; turn off hotend
M400 ; wait all motion done
M17 S
M17 Z0.4 ; lower z motor current to reduce impact if there is something in the bottom
{if (max_layer_z + 100.0) < 250}
    G1 Z{max_layer_z + 100.0} F600
{else}
    G1 Z250 F600
{endif}
M400 P100
M17 R ; restore z current
M220 S100  ; Reset feedrate magnitude
M201.2 K1.0 ; Reset acc magnitude
M73.2   R1.0 ;Reset left time magnitude
M1002 set_gcode_claim_speed_level : 0
M17 X0.8 Y0.8 Z0.5 ; lower motor current to 45% power
"""

BBL_CHANGE_FILAMENT = """M620 S[next_extruder]A
M204 S9000
G1 Z{max_layer_z + 3.0} F1200
G1 X70 F21000
G1 Y245
G1 Y265 F3000
M400
M106 P1 S0
M106 P2 S0
{if old_filament_temp > 142 && next_extruder < 255}
M104 S[old_filament_temp]
{endif}
G1 X90 F3000
G1 Y255 F4000
G1 X100 F5000
G1 X120 F15000
G1 X20 Y50 F21000
G1 Y-3
T[next_extruder]
{if next_extruder < 255}
M400
G92 E0
{if flush_length_1 > 1}
M83
; FLUSH_START
; always use highest temperature to flush
M400
M109 S[nozzle_temperature_range_high]
G1 E{flush_length_1} F{old_filament_e_feedrate}
; FLUSH_END
G1 E-[old_retract_length_toolchange] F1800
G1 E[old_retract_length_toolchange] F300
{endif}
M629
M400
M106 P1 S60
M109 S[new_filament_temp]
G1 E5 F{new_filament_e_feedrate} ;Compensate for filament spillage during waiting temperature
M400
G92 E0
G1 E-[new_retract_length_toolchange] F1800
M106 P1 S255
M400 S3
G1 X70 F5000
G1 X90 F3000
G1 Y255 F4000
G1 X105 F5000
G1 Y265 F5000
G1 X70 F10000
G1 X100 F5000
G1 X70 F10000
G1 X100 F5000
G1 X165 F15000; wipe and shake
G1 Y256 ; move Y to aside, prevent collision
M400
G1 Z{max_layer_z + 3.0} F3000
{endif}
M621 S[next_extruder]A
"""

BBL_LAYER_CHANGE = """; layer num/total_layer_count: {layer_num+1}/[total_layer_count]
M622.1 S1 ; for prev firware, default turned on
M1002 judge_flag timelapse_record_flag
M622 J1
{if timelapse_type == 0} ; timelapse without wipe tower
M971 S11 C10 O0
{endif}
M623
; update layer progress
M73 L{layer_num+1}
M991 S0 P{layer_num} ;notify layer change
"""

KLIPPER_START = """PRINT_START BED=[bed_temperature_initial_layer_single] HOTEND=[nozzle_temperature_initial_layer] CHAMBER=[chamber_temperature]
G90
M83
G1 Z5 F6000
G1 X{print_bed_min[0] + 5} Y{print_bed_min[1] + 5} F12000
G1 Z0.3 F600
G1 X{print_bed_min[0] + 105} E15 F1800
G1 Y{print_bed_min[1] + 5.4}
G1 X{print_bed_min[0] + 5} E15 F1800
G92 E0
"""

KLIPPER_END = """PRINT_END
M400 ; wait for buffer to clear
G92 E0 ; zero the extruder
G1 E-1.0 F1800 ; retract
G91
G1 Z2 F900 ; lift nozzle
G90
M104 S0 ; turn off hotend
M140 S0 ; turn off bed
M106 S0 ; turn off fan
M84 ; disable motors
"""

TOOLCHANGER_CHANGE = """; Change Tool[previous_extruder] -> Tool[next_extruder]
{if previous_extruder >= 0}
M104 T[previous_extruder] S{nozzle_temperature_range_low[previous_extruder]}
{endif}
T[next_extruder]
M109 T[next_extruder] S[new_filament_temp]
"""

MMU_CHANGE = """; FLUSH_START
T[next_extruder]
M109 S[new_filament_temp]
G1 E{flush_length_1} F{old_filament_e_feedrate}
; FLUSH_END
"""


TARGETS = [
    dict(
        slicer_id="BambuStudio", version="02.08.02.61", filename="bambu-studio-02.08.02.61.json",
        family="bbl", variant_aware=True, vendor_dir="BBL", machine_root="fdm_machine_common",
        plates=[COOL_PLATE, ENGINEERING_PLATE, SMOOTH_PEI, TEXTURED_PEI, SUPERTACK],
        gcode_include=True,
        machines=[
            dict(uid="bambu:x1c", model="Bambu Lab X1 Carbon", common="fdm_bbl_3dp_001_common",
                 presets={"0.4": "Bambu Lab X1 Carbon 0.4 nozzle", "0.6": "Bambu Lab X1 Carbon 0.6 nozzle"},
                 process_tags={"0.4": "@BBL X1C", "0.6": "@BBL X1C 0.6 nozzle"},
                 filaments=("@BBL X1C", BBL_X1C_FILAMENTS),
                 plates=["build_plate:cool_plate", "build_plate:engineering_plate", "build_plate:smooth_pei",
                         "build_plate:textured_pei", "build_plate:supertack"],
                 area=square_bed(256, 256), height="250", exclude=["0x0", "18x0", "18x28", "0x28"],
                 structure="corexy", nozzle_type="hardened_steel", chamber="1", filtration="1",
                 start=BBL_START, end=BBL_END, change=BBL_CHANGE_FILAMENT, layer=BBL_LAYER_CHANGE,
                 setting_ids={"0.4": "GM001", "0.6": "GM002"},
                 unshipped={"0.4": [("process", "0.08mm Extra Fine @BBL X1C"),
                                    ("filament", "Bambu PLA Silk+ @BBL X1C")]}),
            dict(uid="bambu:p1s", model="Bambu Lab P1S", common="fdm_bbl_3dp_001_common",
                 presets={"0.4": "Bambu Lab P1S 0.4 nozzle"},
                 process_tags={"0.4": "@BBL X1C"},
                 filaments=("@BBL X1C", BBL_X1C_FILAMENTS),
                 plates=["build_plate:cool_plate", "build_plate:engineering_plate", "build_plate:smooth_pei",
                         "build_plate:textured_pei", "build_plate:supertack"],
                 area=square_bed(256, 256), height="250", exclude=["0x0", "18x0", "18x28", "0x28"],
                 structure="corexy", nozzle_type="stainless_steel", chamber="0", filtration="1",
                 start=BBL_START, end=BBL_END, change=BBL_CHANGE_FILAMENT, layer=BBL_LAYER_CHANGE,
                 setting_ids={"0.4": "GM014"}),
            dict(uid="bambu:a1", model="Bambu Lab A1", common="fdm_bbl_3dp_002_common",
                 presets={"0.4": "Bambu Lab A1 0.4 nozzle"},
                 process_tags={"0.4": "@BBL A1"},
                 filaments=("@BBL A1", BBL_A1_FILAMENTS),
                 plates=["build_plate:cool_plate", "build_plate:smooth_pei", "build_plate:textured_pei",
                         "build_plate:supertack"],
                 area=square_bed(256, 256), height="256", exclude=[],
                 structure="i3", nozzle_type="stainless_steel", chamber="0", filtration="0",
                 start=BBL_START, end=BBL_END, change=BBL_CHANGE_FILAMENT, layer=BBL_LAYER_CHANGE,
                 setting_ids={"0.4": "GM020"}),
        ],
    ),
    dict(
        slicer_id="OrcaSlicer", version="2.4.2", filename="orca-slicer-2.4.2.json",
        family="orca", variant_aware=False, vendor_dir="BBL", machine_root="fdm_machine_common",
        plates=[COOL_PLATE, ENGINEERING_PLATE, SMOOTH_PEI, TEXTURED_PEI, TEXTURED_COOL_PLATE, SUPERTACK],
        gcode_include=True,
        machines=[
            dict(uid="bambu:x1c", model="Bambu Lab X1 Carbon", common="fdm_bbl_3dp_001_common", vendor="BBL",
                 gcode_flavor="marlin",
                 presets={"0.4": "Bambu Lab X1 Carbon 0.4 nozzle"},
                 process_tags={"0.4": "@BBL X1C"},
                 filaments=("@BBL X1C", BBL_X1C_FILAMENTS),
                 plates=["build_plate:cool_plate", "build_plate:engineering_plate", "build_plate:smooth_pei",
                         "build_plate:textured_pei", "build_plate:textured_cool_plate", "build_plate:supertack"],
                 area=square_bed(256, 256), height="250", exclude=["0x0", "18x0", "18x28", "0x28"],
                 structure="corexy", nozzle_type="hardened_steel", chamber="1", filtration="1",
                 start=BBL_START, end=BBL_END, change=BBL_CHANGE_FILAMENT, layer=BBL_LAYER_CHANGE,
                 setting_ids={"0.4": "GM001"}),
            dict(uid="voron:v2_4_350", model="Voron 2.4 350", common="fdm_klipper_common", vendor="Voron",
                 filament_vendor="OrcaFilamentLibrary",
                 presets={"0.4": "Voron 2.4 350 0.4 nozzle"},
                 process_tags={"0.4": "@Voron"},
                 filaments=("@System", ORCA_LIBRARY_FILAMENTS),
                 plates=["build_plate:smooth_pei", "build_plate:textured_pei"],
                 area=square_bed(350, 350), height="325", exclude=["0x0"],
                 structure="corexy", nozzle_type="undefine", chamber="0", filtration="0",
                 start=KLIPPER_START, end=KLIPPER_END, change="", layer="",
                 setting_ids={"0.4": "GM001"}, compatibility_project=True),
        ],
    ),
    dict(
        slicer_id="QIDIStudio", version="02.07.02.60", filename="qidi-studio-02.07.02.60.json",
        family="qdt", variant_aware=False, vendor_dir="Q Series", machine_root="fdm_machine_common",
        plates=[COOL_PLATE, ENGINEERING_PLATE, SMOOTH_PEI, TEXTURED_PEI],
        gcode_include=True,
        machines=[
            dict(uid="qidi:q1_pro", model="Q1 Pro", common="fdm_q_common",
                 presets={"0.4": "Q1 Pro 0.4 nozzle"},
                 process_tags={"0.4": "@Q1 Pro"},
                 filaments=("@Qidi Q1 Pro 0.4 nozzle", qidi_filaments("Qidi Q1 Pro 0.4 nozzle")),
                 plates=["build_plate:cool_plate", "build_plate:engineering_plate", "build_plate:smooth_pei",
                         "build_plate:textured_pei"],
                 area=square_bed(245, 245), height="240",
                 exclude=["25x245", "25x240", "115x240", "115x245", "208x245", "208x240", "245x240", "245x245"],
                 structure="corexy", nozzle_type="hardened_steel", chamber="1", filtration="1",
                 start=KLIPPER_START, end=KLIPPER_END, change=MMU_CHANGE, layer="",
                 setting_ids={"0.4": "GM001"}),
            dict(uid="qidi:x_plus_4", model="X-Plus 4", common="fdm_q_common",
                 presets={"0.4": "X-Plus 4 0.4 nozzle"},
                 process_tags={"0.4": "@XPlus4"},
                 filaments=("@Qidi X-Plus 4 0.4 nozzle", qidi_filaments("Qidi X-Plus 4 0.4 nozzle")),
                 plates=["build_plate:cool_plate", "build_plate:engineering_plate", "build_plate:smooth_pei",
                         "build_plate:textured_pei"],
                 area=square_bed(305, 305), height="280",
                 exclude=["0x305", "0x300", "50x300", "50x305", "305x305", "305x305", "305x305", "305x10", "293x10",
                          "293x0", "305x0", "305x10", "305x305"],
                 structure="corexy", nozzle_type="hardened_steel", chamber="1", filtration="1",
                 start=KLIPPER_START, end=KLIPPER_END, change=MMU_CHANGE, layer="",
                 setting_ids={"0.4": "GM012"}),
        ],
    ),
    dict(
        slicer_id="ElegooSlicer", version="1.5.3.5", filename="elegoo-slicer-1.5.3.5.json",
        family="orca", variant_aware=False, vendor_dir="Elegoo", machine_root="fdm_machine_common",
        plates=[COOL_PLATE, ENGINEERING_PLATE, SMOOTH_PEI, TEXTURED_PEI],
        gcode_include=False,
        machines=[
            dict(uid="elegoo:centauri_carbon", model="Elegoo Centauri Carbon", common="fdm_elegoo_3dp_001_common",
                 presets={"0.4": "Elegoo Centauri Carbon 0.4 nozzle"},
                 process_tags={"0.4": "@Elegoo CC 0.4 nozzle"},
                 filaments=("@ECC", brand_filaments("Elegoo", "@ECC", "ELG", petg_name="PETG PRO",
                                                    abs_preset="Elegoo Generic ABS")),
                 plates=["build_plate:cool_plate", "build_plate:engineering_plate", "build_plate:smooth_pei",
                         "build_plate:textured_pei"],
                 area=square_bed(256, 256), height="256", exclude=["246x0", "256x0", "256x20", "246x20"],
                 structure="corexy", nozzle_type="hardened_steel", chamber="0", filtration="0",
                 start=KLIPPER_START, end=KLIPPER_END, change="M600", layer="",
                 setting_ids={"0.4": "ECC04"}),
            dict(uid="elegoo:neptune_4_pro", model="Elegoo Neptune 4 Pro", common="fdm_elegoo_3dp_001_common",
                 presets={"0.4": "Elegoo Neptune 4 Pro 0.4 nozzle"},
                 process_tags={"0.4": "@Elegoo N4Pro 0.4 nozzle"},
                 filaments=("@EN4 Series", brand_filaments("Elegoo", "@EN4 Series", "ELG", petg_name="PETG PRO",
                                                           abs_preset="Elegoo Generic ABS")),
                 plates=["build_plate:smooth_pei", "build_plate:textured_pei"],
                 area=square_bed(225, 225), height="265", exclude=[],
                 structure="i3", nozzle_type="brass", chamber="0", filtration="0",
                 start=KLIPPER_START, end=KLIPPER_END, change="M600", layer="",
                 setting_ids={"0.4": "EN4P04"}),
        ],
    ),
    dict(
        slicer_id="AnycubicSlicerNext", version="2.0.0.3", filename="anycubic-slicer-next-2.0.0.3.json",
        family="orca", variant_aware=False, vendor_dir="Anycubic", machine_root="fdm_machine_common",
        plates=[COOL_PLATE, SMOOTH_PEI, TEXTURED_PEI, TEXTURED_COOL_PLATE],
        gcode_include=False,
        machines=[
            dict(uid="anycubic:kobra_s1", model="Anycubic Kobra S1", common="fdm_anycubic_common",
                 presets={"0.4": "Anycubic Kobra S1 0.4 nozzle"},
                 process_tags={"0.4": "@Anycubic Kobra S1 0.4 nozzle"},
                 filaments=("@Anycubic Kobra S1 0.4 nozzle",
                            brand_filaments("Anycubic", "@Anycubic Kobra S1 0.4 nozzle", "ACN")),
                 plates=["build_plate:cool_plate", "build_plate:smooth_pei", "build_plate:textured_pei",
                         "build_plate:textured_cool_plate"],
                 area=square_bed(250, 250), height="250", exclude=[],
                 structure="corexy", nozzle_type="brass", chamber="0", filtration="1",
                 start=KLIPPER_START, end=KLIPPER_END, change=MMU_CHANGE, layer="",
                 setting_ids={"0.4": "GM001"}),
            dict(uid="anycubic:kobra_3", model="Anycubic Kobra 3", common="fdm_anycubic_common",
                 presets={"0.4": "Anycubic Kobra 3 0.4 nozzle"},
                 process_tags={"0.4": "@Anycubic Kobra 3 0.4 nozzle"},
                 filaments=("@Anycubic Kobra 3 0.4 nozzle",
                            brand_filaments("Anycubic", "@Anycubic Kobra 3 0.4 nozzle", "ACN")),
                 plates=["build_plate:smooth_pei", "build_plate:textured_pei"],
                 area=square_bed(250, 250), height="260", exclude=[],
                 structure="i3", nozzle_type="brass", chamber="0", filtration="0",
                 start=KLIPPER_START, end=KLIPPER_END, change=MMU_CHANGE, layer="",
                 setting_ids={"0.4": "GM003"}),
        ],
    ),
    dict(
        slicer_id="FlashStudio", version="1.7.18", filename="flash-studio-1.7.18.json",
        family="orca", variant_aware=False, vendor_dir="Flashforge", machine_root="fdm_machine_common",
        plates=[COOL_PLATE, SMOOTH_PEI, TEXTURED_PEI],
        gcode_include=False,
        machines=[
            dict(uid="flashforge:ad5x", model="Flashforge AD5X", common="fdm_flashforge_common",
                 presets={"0.4": "Flashforge AD5X 0.4 nozzle"},
                 process_tags={"0.4": "@FF AD5X"},
                 ladder={"0.4": [("0.16", "Standard"), ("0.20", "Standard"), ("0.24", "Draft")]},
                 filaments=("@FF AD5X", AD5X_FILAMENTS),
                 plates=["build_plate:cool_plate", "build_plate:smooth_pei", "build_plate:textured_pei"],
                 area=square_bed(220, 220, -110, -110), height="220", exclude=["0x0"],
                 structure="corexy", nozzle_type="hardened_steel", chamber="0", filtration="0",
                 start=KLIPPER_START, end=KLIPPER_END, change=MMU_CHANGE, layer="",
                 setting_ids={"0.4": "GM021"}),
            dict(uid="flashforge:adventurer_5m_pro", model="Flashforge Adventurer 5M Pro",
                 common="fdm_flashforge_common",
                 presets={"0.4": "Flashforge Adventurer 5M Pro 0.4 Nozzle"},
                 process_tags={"0.4": "@Flashforge AD5M Pro 0.4 Nozzle"},
                 ladder={"0.4": [("0.12", "Fine"), ("0.20", "Standard"), ("0.24", "Draft")]},
                 filaments=("Flashforge Generic", flashforge_filaments()),
                 plates=["build_plate:smooth_pei", "build_plate:textured_pei"],
                 area=square_bed(220, 220, -110, -110), height="220", exclude=["0x0"],
                 structure="corexy", nozzle_type="hardened_steel", chamber="1", filtration="1",
                 start=KLIPPER_START, end=KLIPPER_END, change="", layer="",
                 setting_ids={"0.4": "GM011"}),
        ],
    ),
    dict(
        slicer_id="SnapmakerOrca", version="2.4.0", filename="snapmaker-orca-2.4.0.json",
        family="orca", variant_aware=False, vendor_dir="Snapmaker", machine_root="fdm_klipper",
        plates=[COOL_PLATE, SMOOTH_PEI, TEXTURED_PEI],
        gcode_include=False,
        machines=[
            dict(uid="snapmaker:u1", model="Snapmaker U1", common="fdm_toolchanger",
                 presets={"0.4": "Snapmaker U1 (0.4 nozzle)"},
                 process_tags={"0.4": "@Snapmaker U1 (0.4 nozzle)"},
                 filaments=("@U1", brand_filaments("Snapmaker", "@U1", "SMK", tpu_name="TPU 95A HF")),
                 plates=["build_plate:cool_plate", "build_plate:smooth_pei", "build_plate:textured_pei"],
                 area=["0.5x1", "270.5x1", "270.5x271", "0.5x271"], height="270.05", exclude=["0x0"],
                 structure="corexy", nozzle_type="hardened_steel", chamber="0", filtration="1",
                 start=KLIPPER_START, end=KLIPPER_END, change=TOOLCHANGER_CHANGE, layer="",
                 setting_ids={"0.4": "SM_U1"}, extruders=4),
            dict(uid="snapmaker:j1", model="Snapmaker J1", common="fdm_idex", gcode_flavor="marlin",
                 presets={"0.4": "Snapmaker J1 (0.4 nozzle)"},
                 process_tags={"0.4": "@Snapmaker J1 (0.4 nozzle)"},
                 filaments=("@J1", brand_filaments("Snapmaker", "@J1", "SMK", tpu_name="TPU")),
                 plates=["build_plate:smooth_pei", "build_plate:textured_pei"],
                 area=square_bed(300, 200), height="200", exclude=["0x0"],
                 structure="i3", nozzle_type="brass", chamber="0", filtration="0",
                 start=KLIPPER_START, end=KLIPPER_END, change=TOOLCHANGER_CHANGE, layer="",
                 setting_ids={"0.4": "SM_J1"}, extruders=2),
        ],
    ),
]

PRUSA_TARGET = dict(
    slicer_id="PrusaSlicer", version="3.0.0-alpha12", filename="prusa-slicer-3.0.0-alpha12.json",
    machines=[
        dict(uid="prusa:mk4s", model="MK4S", preset="Original Prusa MK4S 0.4 nozzle",
             plates=["build_plate:satin_sheet", "build_plate:smooth_pei", "build_plate:textured_pei"]),
        dict(uid="prusa:coreone", model="COREONE", preset="Prusa CORE One 0.4 nozzle",
             plates=["build_plate:satin_sheet", "build_plate:smooth_pei", "build_plate:textured_pei"]),
    ],
    plates=[
        ("build_plate:satin_sheet", "satin", "satin"),
        ("build_plate:smooth_pei", "smooth", "smooth"),
        ("build_plate:textured_pei", "textured", "textured"),
    ],
    filaments=[
        ("Prusament PLA", "pla", "PLA"), ("Prusament PETG", "petg", "PETG"),
        ("Generic ABS", "abs", "ABS"), ("Generic FLEX", "tpu", "FLEX"),
        ("Prusament PETG Carbon Fiber", "petg_cf", "PETG"),
    ],
)
