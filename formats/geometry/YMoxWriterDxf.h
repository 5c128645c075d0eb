// The DXF writer: the meshes of a scene as polyface meshes.
//
// Each mesh node is a layer named after the node (without its "Model::"
// prefix: DXF names hold no ":", nor any of <>/\";?*|=` or control
// characters, which become "_"; names that then clash, without regard to
// case, are numbered: "Arm", "Arm1").
//
// YMoxWriterDxf writes every mesh, nurb and patch below the scene's root
// as one layer and one polyface mesh (a POLYLINE entity with its VERTEX
// point and face records), in a text file of version "AC1008". Points are
// written in world space, the scene's y-up axes turned into DXF's z-up
// ones: (x, y, z) is written as (x, -z, y). Materials become palette
// colours (YMoxDxfColor.h): the layer and the polyline take the colour of
// the mesh's last layer-0 material, points and faces that of their own
// material when the mesh maps materials by control point or by polygon.
// Nurbs and patches, and with option 2 meshes too, are written as
// triangles; polygons of five or more vertices are written as the
// triangles of a fan, and the polyline's face count counts the faces
// written. Polygons of fewer than three vertices, or naming a point the
// mesh does not have, are left out and the message says so. Hidden nodes
// are written too, their layer's colour negated.
//
// The scene is never changed: triangulated forms are work copies made
// through the manager and destroyed after the write. The file is written
// beside its destination under a temporary name and put in place by Close
// only after a complete write, so a failed write ("Out of disk space")
// leaves the previous file as it was. Numbers are written in the "C"
// locale whatever the process's.
//
// Made by the exporter for one export (Open, Write, Close); borrows the
// manager, the scene and the options. Not copyable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileio/YMoxWriter.h"
#include "kernel/YFile.h"
#include "kernel/YString.h"

class YMoxMesh;
class YMoxNode;
class YStreamOptionsDxf;

namespace dxf {
class TextOutput;
} // namespace dxf

class YMoxWriterDxf : public YMoxWriter {
public:
    explicit YMoxWriterDxf(YMoxObjectManager* manager);
    // Closes the file; an unfinished write leaves no file behind.
    ~YMoxWriterDxf() override;

    // Closes an open file first, then creates the temporary file beside the
    // path. False with error 1 ("File not opened") when it cannot be made.
    [[nodiscard]] bool Open(const char* fileName) override;
    // Closes the temporary file and, after a complete Write, renames it to
    // the path given to Open. False (error 3, "Out of disk space") when the
    // last bytes could not be written or the file could not be put in place;
    // the temporary file is removed in every case but success.
    [[nodiscard]] bool Close() override;
    bool IsOpen() const override;
    // YStreamOptionsDxf with its defaults.
    [[nodiscard]] std::unique_ptr<YStreamOptions> CreateOptions() override;
    // Writes the file. False with error 4 ("Stream options not set") for
    // options that are null or not YStreamOptionsDxf, error 1 when no file
    // is open, error 3 ("Out of disk space") when a write fell short.
    [[nodiscard]] bool Write(YMoxScene* scene, YStreamOptions* options) override;

private:
    // A node to write and the mesh that stands for its geometry.
    struct MeshNode {
        YMoxNode* node;
        YMoxMesh* mesh;      // the node's own mesh, or a work copy
        bool workCopy;       // mesh was made here and is destroyed here
        std::string layer;   // the node's layer name
    };
    // Layer names: the node's name without its class prefix, characters
    // DXF names cannot hold replaced by "_", unique without regard to case.
    void NameLayers(std::vector<MeshNode>& nodes);

    [[nodiscard]] bool CollectMeshNodes(YMoxScene* scene, std::vector<MeshNode>& out);
    YMoxMesh* WorkMeshOf(YMoxNode* node, bool& workCopy);
    void ReleaseWorkCopies(std::vector<MeshNode>& nodes);

    void WriteHeader(dxf::TextOutput& out);
    void WriteTables(dxf::TextOutput& out, YMoxScene* scene, const std::vector<MeshNode>& nodes);
    void WriteLayer(dxf::TextOutput& out, const MeshNode& entry);
    void WriteMesh(dxf::TextOutput& out, const MeshNode& entry);
    void WritePoints(dxf::TextOutput& out, const MeshNode& entry, const char* layer);
    void WriteFaces(dxf::TextOutput& out, const MeshNode& entry, const char* layer, int meshColor);
    // The number of face records the polygons give (fans counted whole).
    int CountFaceRecords(const YMoxMesh& mesh) const;
    bool IsWritable(const YMoxMesh& mesh, int polygon) const;
    void NoteSkippedPolygons(const YMoxNode& node, int count);

    std::unique_ptr<YFile> mFile; // the temporary file while open
    YString mFileName;            // the destination given to Open
    bool mComplete = false;       // Write finished without a shortfall
    bool mForceTriangulation = true;
    bool mEvaluateDeformations = true;
};
