#include "scene/attributes/YMoxNodeAttribute.h"

YMoxNodeAttribute::YMoxNodeAttribute(YMoxObjectManager* manager) : mManager(manager) {}

YMoxNodeAttribute::~YMoxNodeAttribute() = default;

void YMoxNodeAttribute::ConnectToNode(YMoxNode* node) { mNode = node; }

void YMoxNodeAttribute::DisconnectFromNode() { mNode = nullptr; }

void YMoxNodeAttribute::TakeNodeAdded(YMoxTakeNode*) {}

void YMoxNodeAttribute::TakeNodeRemoved(YMoxTakeNode*) {}

void YMoxNodeAttribute::GetAnimatableProperties(std::vector<YProperty*>&) {}

YString YMoxNodeAttribute::GetTypeName() const { return YString(); }

YStringList YMoxNodeAttribute::GetTypeFlags() const { return YStringList(); }
