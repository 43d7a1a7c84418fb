"""The native profile files of one target, chained as the vendors chain them, and its source entries."""
from hardware import BBL_TEMPLATE_KEYS
from native_profiles import (
    filament_ancestor, filament_start_gcode, machine_ancestor, machine_gcode, machine_root, machine_values,
    preset_keys, process_ancestor, process_root, process_settings, slot_values,
)
from filament_facts import FILAMENT_VALUES
from presets import TARGET_PRESETS
from process_facts import process_values
from profile_tree import ProfileTree, resolve

NOZZLE_UIDS = {"0.4": "nozzle:0.4mm", "0.6": "nozzle:0.6mm"}
CHAIN_KEYS = {"name", "inherits", "include"}


def stem(target):
    return target["filename"][: -len(".json")]


def own_values(full, parent, generic):
    """What a preset that inherits another instantiable preset writes itself.

    `parent` is the resolved parent, `generic` what the preset would get from the abstract chain
    alone; keys the parent sets differently from both are written back to the generic value."""
    own = {key: value for key, value in full.items() if parent.get(key) != value and key not in CHAIN_KEYS}
    for key, value in parent.items():
        if key not in full and key not in CHAIN_KEYS and key in generic and generic[key] != value:
            own[key] = generic[key]
    return own


class TargetBuilder:
    """Builds one target's profile tree from its machine table and its preset registry."""

    def __init__(self, target):
        self.target = target
        self.tree = ProfileTree(stem(target))
        self.registry = TARGET_PRESETS[target["slicer_id"]]
        self.processes = {p["name"]: p for p in self.registry["processes"]}
        self.filaments = {f["name"]: f for f in self.registry["filaments"]}
        self.offers = self.registry["offers"]
        self.process_printers, self.filament_printers = {}, {}
        for machine in target["machines"]:
            for nozzle, preset in machine["presets"].items():
                processes, _, filaments = self.offers[(machine["uid"], nozzle)]
                for name in processes:
                    self.process_printers.setdefault(name, []).append(preset)
                for name in filaments:
                    self.filament_printers.setdefault(name, []).append(preset)

    # -- processes --------------------------------------------------------------------------------
    def add_process_ancestors(self, vendor, name):
        bases = self.registry["process_bases"]
        while name is not None and name in bases:
            parent = bases[name]
            self.tree.add(vendor, "process", process_ancestor(self.target, name, parent))
            name = parent

    def process_full(self, name, nozzle):
        spec = self.processes[name]
        settings = process_settings(self.target, nozzle, spec["layer"], spec["quality"])
        # The vendor's own values, stored in the shape the root process gives each key.
        root = process_root(self.target, "")
        for key, value in process_values(self.target["slicer_id"], name).items():
            settings[key] = [value] if isinstance(root.get(key, settings.get(key)), list) else value
        full = {"type": "process", "name": name, "inherits": spec["parent"], "from": "system",
                "instantiation": "true", **settings, "compatible_printers": self.process_printers[name]}
        if spec["setting_id"]:
            full["setting_id"] = spec["setting_id"]
        return full

    def add_process(self, vendor, name, nozzle):
        spec = self.processes[name]
        full = self.process_full(name, nozzle)
        if spec["parent"] in self.processes:
            parent_path = self.add_process(vendor, spec["parent"], nozzle)
            parent = resolve(self.tree, parent_path)
            self.add_process_ancestors(vendor, self.processes[spec["parent"]]["parent"])
            generic = resolve(self.tree, self.tree.lookup(vendor, "process", self.processes[spec["parent"]]["parent"]))
            own = own_values(full, parent, generic)
            profile = {"name": name, "inherits": spec["parent"], "from": "system",
                       **{k: v for k, v in own.items() if k not in ("name", "inherits", "from")}}
            return self.tree.add(vendor, "process", profile)
        self.add_process_ancestors(vendor, spec["parent"])
        return self.tree.add(vendor, "process", full)

    # -- filaments --------------------------------------------------------------------------------
    def add_filament_ancestors(self, vendor, name):
        bases = self.registry["bases"]
        family_ids = self.registry.get("family_ids", {})
        while name:
            if name in bases:
                spec = bases[name]
                profile = {"type": "filament", "name": name, "inherits": spec["parent"], "from": "system",
                           "filament_id": spec["filament_id"], "instantiation": "false",
                           **slot_values(preset_keys(self.target),
                                         {"filament_vendor": spec["vendor"], "filament_type": spec["type"]})}
                parent = spec["parent"]
            else:
                parent = None if name.startswith("fdm_filament_common") else self.family_parent(name)
                profile = filament_ancestor(self.target, name, parent)
                if (vendor, name) in family_ids:
                    profile["filament_id"] = family_ids[(vendor, name)]
            self.tree.add(vendor, "filament", profile)
            name = parent

    @staticmethod
    def family_parent(name):
        return "fdm_filament_common_generic" if name.endswith("_generic") else "fdm_filament_common"

    def add_filament(self, vendor, name):
        spec = self.filaments[name]
        self.add_filament_ancestors(vendor, spec["parent"])
        values = {**spec["values"], **FILAMENT_VALUES.get((self.target["slicer_id"], name), {})}
        if spec["vendor"]:
            values.update({"filament_vendor": spec["vendor"], "filament_type": spec["kind"]})
        values["filament_start_gcode"] = filament_start_gcode(self.target, spec["material"])
        leaf = {"type": "filament", "name": name, "inherits": spec["parent"], "from": "system",
                "setting_id": spec["setting_id"], "instantiation": "true"}
        if spec["filament_id"]:
            leaf["filament_id"] = spec["filament_id"]
        leaf.update(slot_values(preset_keys(self.target), values))
        if spec["include"]:
            self.tree.add(vendor, "filament", {
                "type": "filament", "name": spec["include"], "from": "system", "instantiation": "false",
                "filament_extruder_variant": ["Direct Drive Standard"], "filament_flush_temp": ["0"],
                "filament_flush_volumetric_speed": ["0"]})
            leaf["include"] = [spec["include"]]
        leaf["compatible_printers"] = spec["compatible"] if spec.get("compatible") is not None \
            else self.filament_printers[name]
        return self.tree.add(vendor, "filament", leaf)

    # -- machines ---------------------------------------------------------------------------------
    def add_machine_ancestors(self, vendor, chain):
        """Adds the abstract presets of `chain` (nearest first, root last); returns the root's values."""
        root = machine_root(self.target, chain[-1])
        self.tree.add(vendor, "machine", root)
        for index in range(len(chain) - 2, -1, -1):
            self.tree.add(vendor, "machine", machine_ancestor(self.target, chain[index], chain[index + 1]))
        return root

    def machine_full(self, machine, nozzle, root, defaults):
        values = machine_values(self.target, machine, nozzle, root)
        values["default_print_profile"] = machine.get("default_print_profile", defaults[0])
        values["default_filament_profile"] = machine.get("default_filament_profile", [defaults[1]])
        return {"type": "machine", "from": "system", "instantiation": "true", **values}

    def add_templates(self, vendor, preset, machine, keys):
        gcode = {**machine_gcode(machine), "time_lapse_gcode": ""}
        names = []
        for key in keys:
            name = f"{preset} template {key}"
            self.tree.add(vendor, "machine", {"name": name, "from": "system", "instantiation": "false",
                                              key: gcode[key]})
            names.append(name)
        return names

    def add_machine(self, machine, nozzle, fulls):
        vendor = machine.get("vendor", self.target["vendor_dir"])
        preset = machine["presets"][nozzle]
        chain = self.full_chain(machine, nozzle)
        full = dict(fulls[(machine["uid"], nozzle)])
        parent_name = chain[0]
        abstract = [name for name in chain if name.startswith("fdm_")]
        root = self.add_machine_ancestors(vendor, abstract)
        if self.target["gcode_templates"]:
            keys = machine.get("templates", {}).get(nozzle, BBL_TEMPLATE_KEYS)
            full["include"] = self.add_templates(vendor, preset, machine, keys)
            full["before_layer_change_gcode"] = machine_gcode(machine)["before_layer_change_gcode"]
        if parent_name.startswith("fdm_"):
            profile = {"name": preset, "inherits": parent_name, **full}
        else:
            parent_path = self.parent_machine(machine, nozzle, vendor, chain, fulls, root)
            parent = resolve(self.tree, parent_path)
            generic = resolve(self.tree, self.tree.lookup(vendor, "machine", abstract[0]))
            profile = {"name": preset, "inherits": parent_name, **own_values(full, parent, generic)}
            profile["include"] = full.get("include", [])
            if not profile["include"]:
                del profile["include"]
        return self.tree.add(vendor, "machine", profile)

    def packaged(self, name):
        """The packaged machine and nozzle whose preset is `name`, or None."""
        for machine in self.target["machines"]:
            for nozzle, preset in machine["presets"].items():
                if preset == name:
                    return machine, nozzle
        return None

    def full_chain(self, machine, nozzle):
        """Every ancestor of a machine preset, nearest first, through packaged parent presets."""
        chain = list(machine["parents"][nozzle])
        found = self.packaged(chain[-1])
        return chain + self.full_chain(*found) if found else chain

    def parent_machine(self, machine, nozzle, vendor, chain, fulls, root):
        """The instantiable machine preset a machine preset inherits: another packaged one or a series base."""
        name = chain[0]
        found = self.packaged(name)
        if found:
            return self.add_machine(*found, fulls)
        base = {**fulls[(machine["uid"], nozzle)], **machine["base_presets"][name]}
        return self.tree.add(vendor, "machine", {"name": name, "inherits": chain[1], **base})

    # -- sources ----------------------------------------------------------------------------------
    def build(self):
        sources = []
        fulls = {}
        for machine in self.target["machines"]:
            for nozzle in machine["presets"]:
                root = machine_root(self.target, self.full_chain(machine, nozzle)[-1])
                _, default_process, filaments = self.offers[(machine["uid"], nozzle)]
                fulls[(machine["uid"], nozzle)] = self.machine_full(machine, nozzle, root,
                                                                    (default_process, filaments[0]))
        for machine in self.target["machines"]:
            vendor = machine.get("vendor", self.target["vendor_dir"])
            filament_vendor = machine.get("filament_vendor", vendor)
            for nozzle, preset in machine["presets"].items():
                process_names, default_process, filament_names = self.offers[(machine["uid"], nozzle)]
                print_options = [{"name": n, "path": self.add_process(vendor, n, nozzle)} for n in process_names]
                filaments = [(n, self.filaments[n]["material"], self.add_filament(filament_vendor, n))
                             for n in filament_names]
                machine_path = self.add_machine(machine, nozzle, fulls)
                source = {
                    "slicer_id": self.target["slicer_id"], "application_version": self.target["version"],
                    "machine_uid": machine["uid"], "nozzle_uid": NOZZLE_UIDS[nozzle],
                    "source_machine_profile_name": preset, "machine_profile_path": machine_path,
                    "availability": {"machine": "available", "process": "available", "material": "available",
                                     "reason": ""},
                    "default_print_profile_name": default_process,
                    "default_filament_profile_names": [filament_names[0]],
                    "print_profile_options": print_options,
                    "filament_profile_options": [{"name": name, "path": path} for name, _, path in filaments],
                }
                for kind, name in machine.get("unshipped", {}).get(nozzle, []):
                    options = source["print_profile_options" if kind == "process" else "filament_profile_options"]
                    options.append({"name": name,
                                    "unavailable_reason": "native profile file is not shipped with this edition"})
                leaf = resolve(self.tree, machine_path)
                sources.append((source, filaments, leaf))
        return self.tree, sources


def build_target_sources(target):
    return TargetBuilder(target).build()
