#!/usr/bin/python3
# Writes the DXF fixtures made with ezdxf (Debian's python3-ezdxf) and prints each one's
# extents as ezdxf's own bounding-box module measures them, for the table in
# dxf_loader_test.cpp. Run with Debian's /usr/bin/python3 from this folder.
import math
import ezdxf
from ezdxf import bbox, colors


def mixed(version, name):
    doc = ezdxf.new(version)
    doc.header["$INSUNITS"] = 4
    doc.layers.add("RED", color=1)
    msp = doc.modelspace()
    msp.add_line((0, 0), (40, 0), dxfattribs={"layer": "RED"})
    msp.add_line((40, 0), (40, 20), dxfattribs={"layer": "RED"})
    msp.add_circle((60, 10), 8, dxfattribs={"color": 5})
    msp.add_arc((10, 40), 6, 30, 200)
    # a mirrored arc: seen from below, so its centre lies at x = -90 in world coordinates
    msp.add_arc((90, 40), 5, 0, 90, dxfattribs={"extrusion": (0, 0, -1)})
    pts = [(0, 60, 0, 0, 0.5), (30, 60, 0, 0, 0), (30, 80, 0, 0, -1), (0, 80)]
    if version == "R12":
        msp.add_polyline2d([(p[0], p[1]) for p in pts], close=True)
    else:
        msp.add_lwpolyline(pts, format="xyseb", close=True)
    block = doc.blocks.new("TRI")
    block.add_line((0, 0), (10, 0))
    block.add_line((10, 0), (5, 8))
    block.add_line((5, 8), (0, 0))
    msp.add_blockref("TRI", (100, 0), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
    msp.add_solid([(120, 0), (140, 0), (120, 10), (140, 10)])
    if version != "R12":
        msp.add_open_spline([(0, 100), (10, 120), (30, 90), (50, 110)], degree=3)
        line = msp.add_line((150, 0), (160, 30))
        line.rgb = (0x12, 0x34, 0x56)
        hatch = msp.add_hatch(color=3)
        hatch.paths.add_polyline_path([(170, 0), (190, 0), (190, 20), (170, 20)], is_closed=True)
        hatch.bgcolor = (0, 0, 255)
        msp.add_mtext("two\\Plines", dxfattribs={"insert": (0, 130), "char_height": 4})
    doc.saveas(name)
    return doc


def report(name, doc):
    # texts have no outline of their own in the program, so they are left out here too
    ext = bbox.extents(e for e in doc.modelspace() if e.dxftype() != "MTEXT")
    print(f"{name}: x {ext.extmin.x:.6f} .. {ext.extmax.x:.6f}, y {ext.extmin.y:.6f} .. "
          f"{ext.extmax.y:.6f}")


for version, name in (("R12", "ezdxf_r12.dxf"), ("R2000", "ezdxf_r2000.dxf")):
    report(name, mixed(version, name))
    # read back through ezdxf, so the extents are those of the file as written
    report(name + " (read back)", ezdxf.readfile(name))
