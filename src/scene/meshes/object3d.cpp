// 3D objects: loading, finishing, placement and drawing.
#include "scene/meshes/object3d.h"

#include "cmn/fvec.h"
#include "scene/meshes/ground.h"
#include "scene/meshes/meshmem.h"
#include "scene/pipeline/r3dview.h"

// Holds one model with its own placement: the mesh is read or borrowed, normalised and bound once,
// then drawn through a view made from the placement and the camera. setRotation allocates the
// placement, so setYaw, setMatrix and setPosition change nothing until it has run. load comes
// before finish, which works on the vertices and faces just read. sharedMesh decides whether the
// mesh is deleted here or left to its owner.
Object3D::~Object3D()
{
    MESH_free(transform);
    if (mesh && !sharedMesh)
        ARENA_delete(mesh);
    mesh = nullptr;
}

void Object3D::load(const char* path, TextureBank* bank)
{
    GroundPlane ground;
    ground.init();
    if (mesh && !sharedMesh)
        ARENA_delete(mesh);
    mesh = new (ARENA_NEW) SdfMesh;
    // Marks the new mesh as owned, even when the previous one was borrowed and so left undeleted.
    sharedMesh = 0;
    if (mesh) {
        if (bank)
            mesh->addBank(bank);
        mesh->read(path, &ground);
    }
    ground.free();   // the reference points are not kept
}

void Object3D::addBank(TextureBank* bank)
{
    if (mesh)
        mesh->addBank(bank);
}

void Object3D::finish(float ax, float ay, float az, float sx, float sy, float sz)
{
    if (!mesh)
        return;
    // The first fit evens out the proportions before the turn; the last one measures the turned
    // box again, so the final extents are sx, sy, sz.
    mesh->fitToSize(1, 1, 1);
    mesh->rotate(ax, ay, az);
    mesh->fitToSize(sx, sy, sz);
    mesh->bindTextures();
    // Binding comes first because the lists take the page coordinates. The argument 1 then frees
    // the faces, so finish runs once per load.
    mesh->buildParts(1);
}

void Object3D::setRotation(float ax, float ay, float az, const float* position)
{
    MESH_free(transform);
    transform = MESH_alloc<R3DTransform>(1, "Object3D transform");
    if (!transform)
        return;
    float rx[9], ry[9], rz[9], m[9];
    // The matrix functions take whole turns: 90 degrees is passed as 0.25.
    xrotmatrix(rx, ax / 360.0f);
    yrotmatrix(ry, ay / 360.0f);
    zrotmatrix(rz, az / 360.0f);
    matrixmultiply(rz, ry, m);
    matrixmultiply(m, rx, m);
    for (int i = 0; i < 9; ++i)
        transform->m[i] = m[i];
    for (int i = 0; i < 3; ++i)
        transform->t[i] = position ? position[i] : 0.0f;
}

void Object3D::setYaw(float degrees, const float* position)
{
    if (!transform)
        return;
    // All nine rotation floats are replaced, so an earlier tilt is lost; a null position keeps the
    // old translation.
    yrotmatrix(transform->m, degrees / 360.0f);
    setPosition(position);
}

void Object3D::setMatrix(const float* twelve)
{
    if (!transform || !twelve)
        return;
    for (int i = 0; i < 9; ++i)
        transform->m[i] = twelve[i];
    for (int i = 0; i < 3; ++i)
        transform->t[i] = twelve[9 + i];
}

void Object3D::setPosition(const float* position)
{
    if (!transform || !position)
        return;
    for (int i = 0; i < 3; ++i)
        transform->t[i] = position[i];
}

bool Object3D::setView(const R3DTransform* placement, const R3DTransform* camera) const
{
    if (!mesh || !placement || !camera)
        return false;
    R3DTransform toCamera;
    R3D_concat(placement, camera, &toCamera);
    // Sets the view that the mesh projects with, so the draw must follow before another view is
    // set.
    R3D_setCamera(toCamera.m, toCamera.t);
    return true;
}

void Object3D::render(const R3DTransform* camera)
{
    if (setView(transform, camera))
        mesh->render();
}

void Object3D::renderLit(const R3DTransform* camera, const uint32_t* colours)
{
    if (setView(transform, camera))
        mesh->renderLit(colours);
}

void Object3D::renderWith(const R3DTransform* placement, const R3DTransform* camera)
{
    if (setView(placement, camera))
        mesh->render();
}

void Object3D::shareMesh(SdfMesh* other)
{
    // The mesh already held is spared when it is passed in again, because its pointer stays in
    // use.
    if (mesh && !sharedMesh && mesh != other)
        ARENA_delete(mesh);
    mesh = other;
    sharedMesh = 1;
}

void Object3D::setColour(uint32_t colour)
{
    if (mesh)
        mesh->colour = colour;
}
