#pragma once

#include "gametools/XMLNode.h"

#include <string>
#include <vector>

// The names of a node's children in document order, for comparing tree shapes.
inline std::vector<std::string> ChildNames(const GameTools::XMLNode& node) {
    std::vector<std::string> names;
    for (const GameTools::XMLNode* child : node.GetChildren())
        names.push_back(child->GetName());
    return names;
}
