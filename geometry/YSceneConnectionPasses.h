// The scene's connection passes, between the links that geometries hold
// and the plug connections that the native file stores.
//
// A geometry holds its materials and textures in layer elements and its
// skin in clusters; the native file knows only connections between property
// sets. Before a write, the Connect passes make the connections: each
// material and texture of a registered node's geometry becomes a source of
// the node's set; every texture and light gobo with a file gets a video
// clip as a source unless it has one; every skinned geometry gets a skin
// deformer (named "Skin " + the node's name) with one cluster deformer per
// linked cluster (named "Cluster " + the link's name, made unique among the
// scene's deformers with " 1", " 2" ...), connected node <- skin <- cluster
// <- link node, and the associate model to the cluster deformer's
// "SrcModelReference". After a read, the Bake passes turn the connections
// back into direct arrays of layer elements (each object appended counts as
// a use of the node's registry, with a texture's clip, as an edit through
// the layers does) and into clusters, and ClearDeformers removes the
// deformers from the scene and destroys them.
//
// The scene's members (YMoxScene::ConnectMaterials and the others) reach
// these functions through the record of scene/YMoxSceneConnections.h,
// which RegisterSceneConnectionPasses fills. Every pass walks the scene's
// registered nodes in registry order, so that objects of other scenes of
// the manager are never touched, and costs time linear in the nodes,
// layers, element entries and connections it visits. Indices read from a
// file are checked where used: an index entry outside the direct array is
// left alone by the bake and set to -1 by the connect pass.
#pragma once

class YMoxObject;
class YMoxObjectManager;
class YMoxScene;
class YMoxVideo;

int ConnectSceneMaterials(YMoxScene& scene);
int ConnectSceneTextures(YMoxScene& scene);
void ConnectSceneVideos(YMoxScene& scene);
void ConnectSceneDeformers(YMoxScene& scene);
int BakeSceneMaterialConnections(YMoxScene& scene);
int BakeSceneTextureConnections(YMoxScene& scene);
int BakeSceneDeformerConnections(YMoxScene& scene);
void ClearSceneDeformers(YMoxScene& scene);
// Every deformer of the scene's manager whose scene registry is the
// scene's leaves it (SetSceneRegistry(nullptr)), so that none keeps
// pointing at the registry once the scene is gone.
void ForgetSceneRegistryInDeformers(YMoxScene& scene);

// Gives the object a video clip of the file as a source of its property
// set and answers the clip: named mediaName, or fallbackName when that is
// empty ("Video::" in front), with the file name and, when not null, the
// relative file name. Nothing (null) for a null or empty file name, an
// object without a property set or a manager that makes no clip, and when
// a clip is already among the set's sources: a light with a child node
// still gets its gobo clip.
YMoxVideo* CreateAndConnectVideo(YMoxObject* object, const char* fileName, const char* relativeFileName,
                                 const char* mediaName, const char* fallbackName, YMoxObjectManager* manager);

// Fills the scene's record of passes (calling it again changes nothing).
void RegisterSceneConnectionPasses();
