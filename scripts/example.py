"""The example job: what the installed module offers on its packaged data."""
import json

import zorvik_metadata as zm

print("zorvik_metadata", zm.__version__, "revision", zm.__source_revision__)
targets = zm.list_targets()
for target in targets["targets"]:
    print(f"- {target['slicer_id']} {target['application_version']}")
print("BambuStudio contract:", zm.metadata_target("BambuStudio"))
print("BambuStudio resources:", json.dumps(json.loads(zm.metadata_resource_specs("BambuStudio")))[:200])
