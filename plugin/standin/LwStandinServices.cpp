// The stand-in host's services over the scene values. Not built yet: the
// records hold null functions.
#include "plugin/standin/LwStandinHost.h"

void LwStandinHost::BindObjectInfo(LwObjectInfoFuncs&) {}
void LwStandinHost::BindSceneObjects(LwSceneObjectsFuncs&) {}
void LwStandinHost::BindCameraInfo(LwCameraInfoFuncs&) {}
void LwStandinHost::BindLightInfo(LwLightInfoFuncs&) {}
void LwStandinHost::BindBoneInfo(LwBoneInfoFuncs&) {}
void LwStandinHost::BindSurfaces(LwSurfaceFuncs&) {}
void LwStandinHost::BindTextures(LwTextureFuncs&) {}
void LwStandinHost::BindChannelInfo(LwChannelInfoFuncs&) {}
void LwStandinHost::BindEnvelopes(LwEnvelopeFuncs&) {}
void LwStandinHost::BindImageList(LwImageListFuncs&) {}
void LwStandinHost::BindImageUtility(LwImageUtilityFuncs&) {}
