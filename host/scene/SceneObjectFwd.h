/*
 * Declares the scene classes by name, so headers can refer to them without their definitions.
 */
#pragma once
namespace Host {
class SceneObject;
class Component;
class Transform;
class Behaviour;
class World;
}  // namespace Host
