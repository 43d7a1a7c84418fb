"""Writes a 3MF package around the metadata members that compose_model_metadata describes.

The module computes no geometry and writes no files; this writer is the host's share: the mesh,
the package's content types and relationships, and the members the package description lists.
"""
import struct
import uuid
import zipfile
import zlib
from xml.sax.saxutils import escape, quoteattr

CORE_NS = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02"
CONTENT_TYPES_NS = "http://schemas.openxmlformats.org/package/2006/content-types"
RELATIONSHIPS_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
MODEL_REL_TYPE = "http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"
MODEL_PATH = "3D/3dmodel.model"
MODEL_MEDIA_TYPE = "application/vnd.ms-package.3dmanufacturing-3dmodel+xml"
PRODUCTION_NS = "http://schemas.microsoft.com/3dmanufacturing/production/2015/06"


def cube_mesh(size):
    """Vertices and outward-facing triangles of an axis-aligned cube standing on z = 0."""
    s = float(size)
    vertices = [(x, y, z) for z in (0.0, s) for y in (0.0, s) for x in (0.0, s)]
    triangles = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4),
                 (2, 6, 3), (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)]
    return vertices, triangles


def png_image(width=1, height=1, rgb=(200, 200, 200)):
    """A small valid PNG: the slicer shows plate thumbnails, which a host renders itself."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def _identity(production, kind, number):
    """A production-extension UUID attribute, stable per kind and number; empty without the extension."""
    if not production:
        return ""
    return f' {production[0]}:UUID="{uuid.uuid5(uuid.NAMESPACE_URL, f"zorvik-example/{kind}/{number}")}"'


def _model_head(root_model):
    namespaces = "".join(f" xmlns:{ns['prefix']}={quoteattr(ns['uri'])}" for ns in root_model.get("namespaces", []))
    # With the production extension declared, the build, its items and objects carry UUIDs.
    production = [ns["prefix"] for ns in root_model.get("namespaces", []) if ns["uri"] == PRODUCTION_NS]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<model unit="millimeter" xml:lang="en-US" xmlns={quoteattr(CORE_NS)}{namespaces}>']
    for entry in root_model.get("metadata", []):
        lines.append(f" <metadata name={quoteattr(entry['name'])}>{escape(entry['value'])}</metadata>")
    return lines, production


def _mesh_object(object_id, mesh, identity):
    vertices, triangles = mesh
    lines = [f'  <object id="{object_id}" type="model"{identity}>', "   <mesh>", "    <vertices>"]
    lines.extend(f'     <vertex x="{x:g}" y="{y:g}" z="{z:g}"/>' for x, y, z in vertices)
    lines += ["    </vertices>", "    <triangles>"]
    lines.extend(f'     <triangle v1="{a}" v2="{b}" v3="{c}"/>' for a, b, c in triangles)
    lines += ["    </triangles>", "   </mesh>", "  </object>"]
    return lines


def model_xml(root_model, object_id, mesh, transform, build_item_properties):
    lines, production = _model_head(root_model)
    lines.append(" <resources>")
    lines += _mesh_object(object_id, mesh, _identity(production, "object", object_id))
    lines.append(" </resources>")
    properties = "".join(f" {name}={quoteattr(value)}" for name, value in sorted(build_item_properties.items()))
    lines.append(f' <build{_identity(production, "build", object_id)}><item objectid="{object_id}" transform="{transform}"'
                 f'{_identity(production, "item", object_id)}{properties}/></build>')
    lines.append("</model>")
    return "\n".join(lines) + "\n"


def assembly_model_xml(root_model, build_items, mesh):
    """The model of a merged package: one mesh per part id, one components object per assembly,
    placed by the build items that compose_model_metadata describes."""
    lines, production = _model_head(root_model)
    lines.append(" <resources>")
    for item in build_items:
        for part_id in item["object_ids"]:
            lines += _mesh_object(part_id, mesh, _identity(production, "object", part_id))
        lines.append(f'  <object id="{item["assembly_id"]}" type="model"'
                     f'{_identity(production, "object", item["assembly_id"])}>')
        lines.append("   <components>")
        lines.extend(f'    <component objectid="{part_id}"{_identity(production, "component", part_id)}/>'
                     for part_id in item["object_ids"])
        lines += ["   </components>", "  </object>"]
    lines.append(" </resources>")
    lines.append(f" <build{_identity(production, 'build', 0)}>")
    for item in build_items:
        properties = "".join(f" {name}={quoteattr(value)}" for name, value in sorted(item["properties"].items()))
        lines.append(f'  <item objectid="{item["assembly_id"]}" transform="{item["transform"]}"'
                     f'{_identity(production, "item", item["assembly_id"])}{properties}/>')
    lines += [" </build>", "</model>"]
    return "\n".join(lines) + "\n"


def relationships_xml(relationships):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f"<Relationships xmlns={quoteattr(RELATIONSHIPS_NS)}>"]
    for rel in relationships:
        lines.append(f" <Relationship Target={quoteattr(rel['target'])} Id={quoteattr(rel['id'])} "
                     f"Type={quoteattr(rel['type'])}/>")
    lines.append("</Relationships>")
    return "\n".join(lines) + "\n"


def content_types_xml(defaults, members):
    """Defaults by extension for the members that use them; every other member gets an override."""
    used = {path.rsplit(".", 1)[-1] for path in members}
    by_extension = {entry["extension"]: entry["media_type"] for entry in defaults if entry["extension"] in used}
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f"<Types xmlns={quoteattr(CONTENT_TYPES_NS)}>"]
    for extension, media_type in by_extension.items():
        lines.append(f" <Default Extension={quoteattr(extension)} ContentType={quoteattr(media_type)}/>")
    for path, media_type in members.items():
        if path.rsplit(".", 1)[-1] not in by_extension:
            lines.append(f" <Override PartName={quoteattr('/' + path)} ContentType={quoteattr(media_type)}/>")
    lines.append("</Types>")
    return "\n".join(lines) + "\n"


def write_package(path, package, object_id, mesh, transform):
    """Writes the package; returns the member paths in the order written."""
    model = model_xml(package["root_model"], object_id, mesh, transform, package.get("build_item_properties", {}))
    return write_package_members(path, package, model)


def write_package_members(path, package, model):
    """Writes the model text and the members the package description lists; returns the member paths."""
    members = {}  # path -> (bytes, media type)
    members[MODEL_PATH] = (model.encode(), MODEL_MEDIA_TYPE)
    for part in package["parts"]:
        data = part.get("content", "").encode() if part["media_type"] != "image/png" else png_image()
        members[part["path"]] = (data, part["media_type"])
    # A relationship lives in the .rels member of its source part; an empty source is the package.
    by_source = {"": [{"id": "rel-1", "target": "/" + MODEL_PATH, "type": MODEL_REL_TYPE}]}
    for rel in package.get("relationships", []):
        by_source.setdefault(rel.get("source", ""), []).append(rel)
    rels = {}
    for source, entries in by_source.items():
        folder, _, name = source.lstrip("/").rpartition("/")
        rels_path = f"{folder}/_rels/{name}.rels" if folder else f"_rels/{name}.rels"
        rels[rels_path] = relationships_xml(entries)
    content_types = content_types_xml(package["content_types"], {
        **{p: m for p, (_, m) in members.items()},
        **{p: "application/vnd.openxmlformats-package.relationships+xml" for p in rels}})
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("[Content_Types].xml", content_types)
        for rel_path, text in rels.items():
            archive.writestr(rel_path, text)
        for member_path, (data, _) in members.items():
            archive.writestr(member_path, data)
    return ["[Content_Types].xml", *rels, *members]
