"""Built-in PrusaSlicer 3 requests with a palette, and the wording their refusals share."""

TARGET = {"slicer_id": "PrusaSlicer", "application_version": "3.0.0-alpha12", "project_source": "zorvik_native",
          "nozzle_uid": "nozzle:0.4mm"}
PLA, PETG, ASA, ABS = "Prusament PLA", "Prusament PETG", "Prusament ASA", "Prusa ABS"
COLOURS = ["#101010", "#202020", "#303030", "#404040", "#505050", "#606060"]
CHOOSE = ("choose a loaded preset with native_filament_profile_name or a native slot with filament_source_slots")
MMU3_LOADS = "this machine loads PLA, PETG, ASA, ABS"


def palette_request(machine_uid, palette, **members):
    """A text is a material type; None an untyped slot (colour only); a dict an entry of its own."""
    entries = [{} if entry is None else {"material_type": entry} if isinstance(entry, str) else entry
               for entry in palette]
    return {**TARGET, "machine_uid": machine_uid, **members,
            "source_materials": [{**entry, "colour": COLOURS[k]} for k, entry in enumerate(entries)]}
