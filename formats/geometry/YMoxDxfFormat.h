// Names and fixed values of the DXF text format, shared by its writer and
// its reader.
//
// A DXF file is a run of groups, each two lines: an integer group code,
// then a value. Code 0 starts an entity, a table entry or a section mark;
// the codes below are the ones this library writes or reads.
#pragma once

namespace dxf {

// --- group codes (fixed by the format) ----------------------------------------
constexpr int kCodeStart = 0;        // entity or mark ("SECTION", "LINE", ...)
constexpr int kCodeText = 1;         // a text value ($ACADVER's version)
constexpr int kCodeName = 2;         // section, table, block or entry name
constexpr int kCodeDescription = 3;  // line type description
constexpr int kCodeLineType = 6;     // line type name
constexpr int kCodeLayer = 8;        // layer name
constexpr int kCodeVariable = 9;     // header variable name
constexpr int kCodeX = 10;           // first point: 10, 20, 30; further: 11.., 21.., 31..
constexpr int kCodeY = 20;
constexpr int kCodeZ = 30;
constexpr int kCodeReal = 40;        // pattern length
constexpr int kCodeScaleX = 41;
constexpr int kCodeScaleY = 42;
constexpr int kCodeScaleZ = 43;
constexpr int kCodeRotation = 50;    // degrees
constexpr int kCodeColor = 62;       // colour index
constexpr int kCodeEntitiesFollow = 66;
constexpr int kCodeFlags = 70;
constexpr int kCodeFace0 = 71;       // 71 to 74: face vertex numbers, 1-based
constexpr int kCodeFace1 = 72;       // in a POLYLINE header: the face count
constexpr int kCodeFace2 = 73;
constexpr int kCodeFace3 = 74;
constexpr int kCodeComment = 999;

// --- values of code 0 and code 2 --------------------------------------------------
constexpr const char kSection[] = "SECTION";
constexpr const char kEndSection[] = "ENDSEC";
constexpr const char kEof[] = "EOF";
constexpr const char kHeader[] = "HEADER";
constexpr const char kTables[] = "TABLES";
constexpr const char kBlocks[] = "BLOCKS";
constexpr const char kEntities[] = "ENTITIES";
constexpr const char kTable[] = "TABLE";
constexpr const char kEndTable[] = "ENDTAB";
constexpr const char kLineTypeTable[] = "LTYPE";
constexpr const char kLayerTable[] = "LAYER";
constexpr const char kLayer[] = "LAYER";
constexpr const char kBlock[] = "BLOCK";
constexpr const char kEndBlock[] = "ENDBLK";
constexpr const char kLine[] = "LINE";
constexpr const char kFace3D[] = "3DFACE";
constexpr const char kPolyline[] = "POLYLINE";
constexpr const char kVertex[] = "VERTEX";
constexpr const char kSequenceEnd[] = "SEQEND";
constexpr const char kInsert[] = "INSERT";
constexpr const char kContinuous[] = "CONTINUOUS";
constexpr const char kContinuousDescription[] = "Solid line";

// --- header -------------------------------------------------------------------------
constexpr const char kWriterComment[] = "Vostrel Dxf writer for MOX";
constexpr const char kVersionVariable[] = "$ACADVER";
constexpr const char kVersion[] = "AC1008";
constexpr const char kUcsOrigin[] = "$UCSORG";
constexpr const char kUcsXDirection[] = "$UCSXDIR";
constexpr const char kUcsYDirection[] = "$UCSYDIR";
constexpr const char kTileMode[] = "$TILEMODE";

// --- flags (code 70) ------------------------------------------------------------------
constexpr int kPolylinePolyface = 64;       // POLYLINE: a polyface mesh
constexpr int kPolylineClosed3D = 9;        // POLYLINE: closed (1) 3D polyline (8)
constexpr int kVertexPolyfacePoint = 192;   // VERTEX: a point of a polyface mesh
constexpr int kVertexPolyfaceFace = 128;    // VERTEX: a face record of a polyface mesh
constexpr int kVertexPolyline3D = 32;       // VERTEX: a 3D polyline vertex
constexpr int kLineTypeFlags = 64;
constexpr int kLineTypeAlignment = 65;      // code 72 of the line type: 'A'

// --- colours ----------------------------------------------------------------------------
constexpr int kFirstColor = 1;
constexpr int kLastColor = 255;
constexpr int kColorCount = 256;

// The node made for everything read: the file's name and this suffix.
constexpr const char kReferenceNodeSuffix[] = "_root";
// Materials made by the reader: this name and a counter.
constexpr const char kMaterialName[] = "Material";

} // namespace dxf
