// YMoxNode: the evaluation records that writers fill for whole trees, and
// the way back from a local matrix into the node's properties and keys.
#include <utility>
#include <vector>

#include "animation/YFCurve.h"
#include "scene/YMoxTakeNode.h"
#include "scene/node/YMoxNode.h"
#include "scene/node/YMoxNodeTransformCache.h"

namespace {

// Calls visit on the node and, with recursive, on every descendant, depth
// first in pre-order with children in order; an explicit stack keeps any
// depth safe.
template <class Visit>
void ForSubTree(YMoxNode* root, bool recursive, Visit visit)
{
    if (!recursive) {
        visit(root);
        return;
    }
    std::vector<YMoxNode*> stack{root};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        visit(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
}

// As ForSubTree, but a node for which visit answers false is skipped with
// its whole sub-tree.
template <class Visit>
void ForSubTreeWhile(YMoxNode* root, bool recursive, Visit visit)
{
    std::vector<YMoxNode*> stack{root};
    while (!stack.empty()) {
        YMoxNode* node = stack.back();
        stack.pop_back();
        if (!visit(node) || !recursive)
            continue;
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YMoxNode* child = node->GetChild(i))
                stack.push_back(child);
    }
}

} // namespace

// --- filling and reading the records -----------------------------------------------------

void YMoxNode::CacheDefaultLocalMatrix(bool recursive)
{
    ForSubTree(this, recursive, [](YMoxNode* node) {
        node->TransformCache().local.matrix = node->GetDefaultLocalMatrix();
    });
}

void YMoxNode::CacheLocalMatrix(YTime time, bool recursive)
{
    ForSubTree(this, recursive, [time](YMoxNode* node) {
        const bool onDefault = node->GetCurrentTakeNode() == node->GetDefaultTakeNode();
        node->TransformCache().local.matrix =
            onDefault ? node->GetDefaultLocalMatrix() : node->GetLocalMatrix(time);
    });
}

void YMoxNode::SetCachedLocalMatrix(const YMoxXMatrix& matrix) { TransformCache().local.matrix = matrix; }
const YMoxXMatrix& YMoxNode::GetCachedLocalMatrix() { return TransformCache().local.matrix; }
void YMoxNode::SetCachedGlobalMatrix(const YMoxXMatrix& matrix) { TransformCache().global.matrix = matrix; }
const YMoxXMatrix& YMoxNode::GetCachedGlobalMatrix() { return TransformCache().global.matrix; }

void YMoxNode::SetCacheStamp(int stamp, bool recursive)
{
    ForSubTree(this, recursive, [stamp](YMoxNode* node) { node->TransformCache().global.stamp = stamp; });
}

int YMoxNode::GetCacheStamp() { return TransformCache().global.stamp; }

void YMoxNode::SetLocalCacheStamp(int stamp, bool recursive)
{
    ForSubTree(this, recursive, [stamp](YMoxNode* node) { node->TransformCache().local.stamp = stamp; });
}

int YMoxNode::GetLocalCacheStamp() { return TransformCache().local.stamp; }

// --- passes over the records ---------------------------------------------------------------

void YMoxNode::UpdateCachedGlobalMatrix(int stamp, bool recursive)
{
    // A node already done in this pass stops there, its sub-tree included.
    ForSubTreeWhile(this, recursive, [stamp](YMoxNode* node) {
        if (node->TransformCache().global.stamp == stamp)
            return false;
        // The node and its ancestors not yet done in this pass, done topmost
        // first, each with its parent.
        std::vector<std::pair<YMoxNode*, YMoxNode*>> chain;
        for (YMoxNode* at = node; at && at->TransformCache().global.stamp != stamp;) {
            YMoxNode* parent = at->GetParent();
            chain.emplace_back(at, parent);
            at->TransformCache().global.stamp = stamp;
            at = parent;
        }
        for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
            YMoxNodeTransformCache& cache = step->first->TransformCache();
            if (step->second)
                LocalToGlobal(cache.global.matrix, step->second->TransformCache().global.matrix, cache.local.matrix);
            else
                cache.global.matrix = cache.local.matrix;
        }
        return true;
    });
}

void YMoxNode::UpdateCachedLocalMatrix(int stamp, bool recursive)
{
    // A node already done in this pass stops there, its sub-tree included.
    ForSubTreeWhile(this, recursive, [stamp](YMoxNode* node) {
        YMoxNodeTransformCache& cache = node->TransformCache();
        if (cache.local.stamp == stamp)
            return false;
        cache.local.stamp = stamp;
        if (YMoxNode* parent = node->GetParent())
            GlobalToLocal(cache.local.matrix, parent->TransformCache().global.matrix, cache.global.matrix);
        else
            cache.local.matrix = cache.global.matrix;
        return true;
    });
}

// --- back into properties and keys ------------------------------------------------------------

void YMoxNode::SetLclFromCachedLocalMatrix(bool recursive)
{
    ForSubTree(this, recursive, [](YMoxNode* node) {
        const YMoxXMatrix local = node->TransformCache().local.matrix;
        node->SetLclTranslation(local.GetT());
        node->SetLclRotation(local.GetR());
        node->SetLclScaling(local.GetS());
    });
}

void YMoxNode::KeyCachedLocalMatrix(YTime time, bool recursive)
{
    ForSubTree(this, recursive, [time](YMoxNode* node) {
        YMoxTakeNode* take = node->GetCurrentTakeNode();
        if (!take)
            return;
        const YMoxXMatrix local = node->TransformCache().local.matrix;
        const YVector4 parts[3] = {local.GetT(), local.GetR(), local.GetS()};
        YFCurve* curves[9] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                              take->GetRotationX(),    take->GetRotationY(),    take->GetRotationZ(),
                              take->GetScalingX(),     take->GetScalingY(),     take->GetScalingZ()};
        const bool onDefault = take == node->GetDefaultTakeNode();
        for (int i = 0; i < 9; ++i) {
            if (!curves[i])
                continue;
            const YVector4& part = parts[i / 3];
            const float value = static_cast<float>(i % 3 == 0 ? part.x : i % 3 == 1 ? part.y : part.z);
            if (onDefault) {
                curves[i]->SetValue(value);
                continue;
            }
            const int key = curves[i]->KeyInsert(time);
            if (key >= 0)
                curves[i]->KeySetValue(key, value);
        }
    });
}
