// 3D objects: a free-standing model (sky dome, trophy, corner flags, goal
// frames, ball, the goal celebration's models) with its own placement.
// The object owns its mesh unless it shares another object's.
//
//     Object3D* ball = new (ARENA_NEW) Object3D;
//     ball->load("artingame\\models\\mitre.sdf", misc);
//     ball->finish(0, 0, 0, 18, 18, 18);    // unit box, turned, then sized
//     const float at[3] = {0, 9, 0};
//     ball->setRotation(0, 0, 0, at);
//     ball->render(&camera);               // every frame
//
// Game thread only.
#pragma once
#include <cstdint>

#include "scene/meshes/sdfmesh.h"
#include "scene/pipeline/r3dmath.h"

struct TextureBank;

class Object3D {
public:
    SdfMesh* mesh = nullptr;
    R3DTransform* transform = nullptr;   // null until set
    int32_t sharedMesh = 0;              // 1: the mesh is another object's

    Object3D() = default;
    virtual ~Object3D();
    Object3D(const Object3D&) = delete;
    Object3D& operator=(const Object3D&) = delete;

    // A new mesh read from the model file, with the bank added first (may
    // be null); a file that cannot be read leaves the mesh empty.
    void load(const char* path, TextureBank* bank);
    void addBank(TextureBank* bank);
    // Unit box, the rotation in degrees, the size, then bound and built
    // with the faces released.
    void finish(float ax, float ay, float az, float sx, float sy, float sz);
    // A new transform: a point turns about z, then y, then x (degrees),
    // then moves to the position.
    void setRotation(float ax, float ay, float az, const float* position);
    // The transform's rotation becomes the turn about y; the position
    // (when given) its translation.
    void setYaw(float degrees, const float* position);
    // Nine rotation floats, then three of translation.
    void setMatrix(const float* twelve);
    void setPosition(const float* position);
    // The object's placement, then the camera; the mesh drawn with it.
    void render(const R3DTransform* camera);
    void renderLit(const R3DTransform* camera, const uint32_t* colours);
    void renderWith(const R3DTransform* placement, const R3DTransform* camera);
    // Draws another object's mesh from now on; it is not freed with this one.
    void shareMesh(SdfMesh* other);
    void setColour(uint32_t colour);
    R3DTransform* getTransform() const { return transform; }
    SdfMesh* getMesh() const { return mesh; }

private:
    // The view for a placement; false without a mesh or placement.
    bool setView(const R3DTransform* placement, const R3DTransform* camera) const;
};
