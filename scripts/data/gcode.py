"""Machine G-code texts of the packaged machine presets."""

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
