// One "newmtl" block of a material library as the OBJ reader keeps it
// until a "usemtl" asks for it.
#pragma once

#include <string>

#include "kernel/YVector.h"

struct YObjMaterialBlock {
    bool hasAmbient = false;
    bool hasDiffuse = false;
    bool hasSpecular = false;
    YMoxColor ambient;
    YMoxColor diffuse;
    YMoxColor specular;
    int illumination = 2;
    bool hasShininess = false;
    double shininess = 0.0; // as written ("Ns")
    bool hasDissolve = false;
    double dissolve = 1.0; // "d"
    bool hasTransparency = false;
    double transparency = 1.0; // "Tr", read as opacity when alone
    std::string diffuseMap; // "map_Kd", trimmed; empty for none
};
