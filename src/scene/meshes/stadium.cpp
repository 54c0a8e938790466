// Stadium sections: the section record, the high part and light maps of the
// hardware path, and the far-to-near lists of the software path.
#include "scene/meshes/stadium.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "7limra/inithal.h"
#include "scene/meshes/meshmem.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/matchset.h"
#include "system/settings.h"

namespace {

constexpr int32_t NIGHT = 2;
constexpr uint32_t NOBANK = 0xFFFFFFFFu;   // the tag of a face without a bank

bool lightMapsWanted()
{
    return !gamesettings.software && gamesettings.lightmaps == 1;
}

// Bytes from the file's position to its end, or -1.
int64_t bytesLeft(FILE* f)
{
    long at = ftell(f);
    if (at < 0 || fseek(f, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(f);
    // Puts the position back, because read goes on from there after asking for the length.
    if (end < 0 || fseek(f, at, SEEK_SET) != 0)
        return -1;
    return end - at;
}

} // namespace

bool STADIUM_skyFlag()
{
    const uint32_t* flag = gamesettings.sideflagptr ? gamesettings.sideflagptr : &gamesettings.sideflag;
    return *reinterpret_cast<const uint8_t*>(flag) != 0;   // the view writes its low byte
}

StadiumMesh::~StadiumMesh()
{
    releaseLightMaps();
    highPart.reset();
}

void StadiumMesh::releaseLightMaps()
{
    // Each list owns its arrays, so those go before the block that holds the lists. lightMapBanks
    // is untouched: the binding outlives the lists, and buildParts can make them again from it.
    for (int32_t i = 0; lightMapParts && i < lightMapPartCount; ++i)
        lightMapParts[i].reset();
    MESH_free(lightMapParts);
    lightMapPartCount = 0;
}

int32_t StadiumMesh::firstFace() const
{
    // The minimum keeps the start inside a short section: with one face it is 1, not 2, and loops
    // up to faceCount do nothing.
    return sectionIndex == 0 ? std::min(faceCount, 2) : 0;
}

// Reads the fixed head, then the body in one piece, then unpacks that into arena arrays. From the
// body on, sound carries a failure to a single exit that frees what was allocated. The counts are
// set only at the end, once the corners have been checked.
bool StadiumMesh::read(FILE* file)
{
    free();
    releaseLightMaps();
    highPart.reset();
    // Messages name the stadium file when the caller gave it as the name.
    char text[SDF_NAMELEN + 32];
    // Built in a buffer of its own because name is also an input. A name that already holds "
    // section " comes from an earlier read and is not extended: "north" becomes "north section 3",
    // and a second read makes it "stadium section 3".
    snprintf(text, sizeof text, "%s section %d", name[0] && !strstr(name, " section ") ? name : "stadium",
             sectionIndex);
    setName(text);
    uint8_t head[STADIUM_HEAD];
    if (!file || fread(head, 1, sizeof head, file) != sizeof head) {
        printf("[SDFMESH] %s: the file ends in its record\n", name);
        return false;
    }
    MeshBytes h{head, sizeof head};
    for (int i = 0; i < 8; ++i)
        for (float& c : points[i])
            c = h.f32();
    const uint32_t v = h.u32(), f = h.u32();
    // Worked out in 64 bits, since a 32-bit count times a record size can pass 32 bits, and
    // compared with what the file still holds before memory is asked for. A damaged count fails
    // here instead of asking for gigabytes.
    const uint64_t need = (uint64_t)v * SDF_VERTEXBYTES + (uint64_t)f * STADIUM_FACEBYTES;
    const int64_t left = bytesLeft(file);
    std::vector<uint8_t> body;
    bool sound = left >= 0 && need <= (uint64_t)left;
    if (sound) {
        body.resize((size_t)need);
        sound = need == 0 || fread(body.data(), 1, (size_t)need, file) == need;
    }
    MeshBytes r{body.data(), body.size()};
    if (sound) {
        vertices = MESH_alloc<float>(3 * (int64_t)v, "StadiumMesh vertices");
        projected = MESH_alloc<float>(4 * (int64_t)v, "StadiumMesh projected");
        outcodes = MESH_alloc<uint8_t>(v, "StadiumMesh outcodes");
        faces = MESH_alloc<SdfFace>(f, "StadiumMesh faces");
        sound = !(v && (!vertices || !projected || !outcodes)) && !(f && !faces);
    }
    for (uint32_t i = 0; sound && i < 3 * v; ++i)
        vertices[i] = r.f32();
    for (uint32_t i = 0; sound && i < f; ++i) {
        SdfFace& face = faces[i];
        for (uint32_t& corner : face.v) {
            corner = r.u32();
            // drawList indexes projected and outcodes by these numbers without a further test, so
            // one corner at or past the vertex count rejects the whole record.
            sound = sound && corner < v;
        }
        for (float& c : face.uv)
            c = r.f32();
        for (float& c : face.luv)
            c = r.f32();
        uint8_t code[4];
        for (uint8_t& b : code) {
            b = r.u8();
            b = b == '_' ? 0 : b;
        }
        // First byte lowest: the bytes a, b, _, _ give 0x6261. The light-map code on the next line
        // is taken as it stands, its '_' bytes unchanged.
        face.code = (uint32_t)code[0] | (uint32_t)code[1] << 8 | (uint32_t)code[2] << 16 | (uint32_t)code[3] << 24;
        face.lightCode = r.u32();
        face.flags = r.u8();
        // SDF_DRAWABLE is derived from SDF_HIDDEN here, whatever the file's byte had in that bit;
        // buildParts tests it for the light-map lists.
        face.flags = face.flags & SDF_HIDDEN ? (uint8_t)(face.flags & ~SDF_DRAWABLE) : (uint8_t)(face.flags | SDF_DRAWABLE);
        face.bank = -1;
        face.lightBank = -1;
    }
    if (!sound) {
        free();
        printf("[SDFMESH] bad record of %s\n", name);
        return false;
    }
    vertexCount = (int32_t)v;
    faceCount = (int32_t)f;
    for (int32_t i = 0; i < faceCount; ++i)
        if (faces[i].flags & SDF_LARGE)
            TEXBANK_addLarge(bankCode(faces[i].code));
    return true;
}

void StadiumMesh::computeBounds()
{
    float lo[3] = {1e8f, 1e8f, 1e8f}, hi[3] = {-1e8f, -1e8f, -1e8f};
    for (int32_t i = 0; i < vertexCount; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], vertices[3 * i + k]);
            hi[k] = std::max(hi[k], vertices[3 * i + k]);
        }
    for (int i = 0; i < 8; ++i) {
        // Bits 1, 2 and 4 of the corner number choose the high side in x, y and z: corner 5 is
        // high x, low y, high z. The corners read from the file are overwritten.
        points[i][0] = i & 1 ? hi[0] : lo[0];
        points[i][1] = i & 2 ? hi[1] : lo[1];
        points[i][2] = i & 4 ? hi[2] : lo[2];
    }
    const float cx = (lo[0] + hi[0]) * 0.5f, cy = (lo[1] + hi[1]) * 0.5f, cz = (lo[2] + hi[2]) * 0.5f;
    const float extra[3][3] = {{cx, cy, lo[2]}, {cx, cy, cz}, {cx, cy, hi[2]}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            points[8 + i][k] = extra[i][k];
}

void StadiumMesh::addBank(TextureBank* bank)
{
    // A bank whose first entry has flag 1 takes the single highBank place instead of one in banks,
    // so a later bank of that kind replaces the earlier.
    if (bank && bank->flagsAt(0) == 1)
        highBank = bank;
    else
        SdfMesh::addBank(bank);
}

int32_t StadiumMesh::findBank(uint32_t code, int32_t* width, int32_t* height, int32_t* x, int32_t* y,
                              int32_t* flags)
{
    if (highBank && highBank->getRectFlags(code, width, height, x, y, flags))
        return SDF_HIGHBANK;
    for (int32_t b = 0; b < bankCount; ++b)
        if (banks[b]->getRectFlags(code, width, height, x, y, flags))
            return b;
    return -1;
}

void StadiumMesh::bindTextures()
{
    if (!faces)
        return;
    if (bankList)
        for (int32_t i = 0; i < faceCount; ++i)
            addBank(bankList->findByCode(bankCode(faces[i].code)));
    for (int32_t i = 0; i < faceCount; ++i) {
        SdfFace& f = faces[i];
        int32_t w = 0, h = 0, x = 0, y = 0, flags = 0;
        // Cleared first because the entry flags follow from the bank entry found below: a face
        // that finds no bank, or an entry with another flag, is left with neither.
        f.flags &= (uint8_t) ~(SDF_ENTRY1 | SDF_ENTRY2);
        f.bank = findBank(f.code, &w, &h, &x, &y, &flags);
        if (f.bank < 0)
            continue;
        TextureBank* bank = f.bank == SDF_HIGHBANK ? highBank : banks[f.bank];
        f.flags |= flags == 1 ? SDF_ENTRY1 : flags == 2 ? SDF_ENTRY2 : 0;
        toPage(f.uv, w, h, x, y, bank->pageWidth);
    }
    if (!lightMapsWanted())
        return;
    if (lightMapList)
        for (int32_t i = 0; i < faceCount; ++i) {
            TextureBank* b = lightMapList->findByCode(bankCode(faces[i].lightCode));
            // A bank takes one place however many faces name it, because its index pairs
            // lightMapBanks with lightMapParts. When the table is full, further banks are passed
            // over; a face found in no listed bank keeps lightBank -1 and gets no light map.
            if (!b || lightMapBankCount >= STADIUM_MAXLIGHTMAPS ||
                std::find(lightMapBanks, lightMapBanks + lightMapBankCount, b) != lightMapBanks + lightMapBankCount)
                continue;
            lightMapBanks[lightMapBankCount++] = b;
        }
    for (int32_t i = 0; i < faceCount; ++i) {
        SdfFace& f = faces[i];
        f.lightBank = -1;
        for (int32_t l = 0; l < lightMapBankCount; ++l) {
            int32_t w, h, x, y;
            if (lightMapBanks[l]->getRect(f.lightCode, &w, &h, &x, &y)) {
                f.lightBank = l;
                toPage(f.luv, w, h, x, y, lightMapBanks[l]->pageWidth);
                break;
            }
        }
    }
}

// Sorts the faces into the high list, one list a bank and one a light-map bank. They share the one
// scratch, so each is finished before the next takes its first face. The old lists go before the
// test for faces: a call without faces leaves the section with nothing to draw.
void StadiumMesh::buildParts(int release)
{
    releaseParts();
    releaseLightMaps();
    highPart.reset();
    if (!faces)
        return;
    const int32_t start = firstFace();
    int32_t refused = 0;
    // Faces of the high bank's flag-1 entries.  A flag-1 entry of another
    // bank is drawn with its own bank.
    for (int32_t i = start; i < faceCount; ++i) {
        const SdfFace& f = faces[i];
        if ((f.flags & SDF_ENTRY1) && f.bank == SDF_HIGHBANK && !highPart.addFace(f.v, f.uv, BATCH_VERTICES, nullptr))
            ++refused;
    }
    highPart.finish();
    if (bankCount > 0) {
        parts = MESH_alloc<TriangleList>(bankCount, "StadiumMesh parts");
        partCount = parts ? bankCount : 0;
    }
    for (int32_t b = 0; b < partCount; ++b) {
        parts[b].clear();
        for (int32_t i = start; i < faceCount; ++i) {
            const SdfFace& f = faces[i];
            if (f.bank == b && !parts[b].addFace(f.v, f.uv, BATCH_VERTICES, nullptr))
                ++refused;
        }
        parts[b].finish();
    }
    // The ground faces of section 0 take light maps by day.
    for (int32_t i = 0; i < start; ++i)
        faces[i].flags |= SDF_DRAWABLE;
    if (lightMapsWanted() && lightMapBankCount > 0) {
        lightMapParts = MESH_alloc<TriangleList>(lightMapBankCount, "StadiumMesh light maps");
        lightMapPartCount = lightMapParts ? lightMapBankCount : 0;
        // At night section 0 starts at face 2, so its ground gets no light map; by day it starts
        // at 0. Other sections start at 0 either way.
        const int32_t from = matchsettings.dayornight == NIGHT ? start : 0;
        for (int32_t l = 0; l < lightMapPartCount; ++l) {
            lightMapParts[l].clear();
            for (int32_t i = from; i < faceCount; ++i) {
                const SdfFace& f = faces[i];
                if ((f.flags & SDF_DRAWABLE) && f.lightBank == l &&
                    !lightMapParts[l].addFace(f.v, f.luv, BATCH_VERTICES, nullptr))
                    ++refused;
            }
            lightMapParts[l].finish();
        }
    }
    reportRefused(refused, "a triangle list");
    // The lists hold copies of the corner numbers and coordinates, so drawing no longer needs the
    // faces. The vertices stay, for project.
    if (release)
        releaseFaces();
}

void StadiumMesh::project()
{
    if (vertexCount <= 0)
        return;
    // projected has four floats a vertex. Other drawing sets the stride to its own size, so it is
    // set on each call. The render methods here work from projected and outcodes, so this must
    // come before them in a frame.
    R3D_setOutputStride(16);
    R3D_projectCoded(vertexCount, vertices, projected, outcodes);
}

void StadiumMesh::render()
{
    if (vertexCount <= 0)
        return;
    for (int32_t b = 0; b < std::min(partCount, bankCount); ++b)
        SDF_pourPart(banks[b], parts[b], projected, outcodes, colour, nullptr);
}

void StadiumMesh::renderHigh()
{
    if (highBank && vertexCount > 0)
        SDF_pourPart(highBank, highPart, projected, outcodes, colour, nullptr);
}

void StadiumMesh::renderLightMaps(uint32_t tint)
{
    if (!lightMapsOn || !lightMapParts || vertexCount <= 0)
        return;
    for (int32_t l = 0; l < lightMapPartCount; ++l)
        SDF_pourPart(lightMapBanks[l], lightMapParts[l], projected, outcodes, tint, nullptr);
}

// ---- SoftwareStadiumMesh ----

void SoftwareStadiumMesh::bindTextures()
{
    SdfMesh::bindTextures();
}

void SoftwareStadiumMesh::buildParts(int release)
{
    releaseParts();
    if (!faces)
        return;
    sortedParts = MESH_alloc<TriangleList>(STADIUM_LISTS, "StadiumMesh sorted lists");
    if (!sortedParts)
        return;
    // Far to near from the origin, once.  A distance that is not a number
    // sorts as the nearest.
    const int32_t start = firstFace();
    std::vector<int32_t> order;
    std::vector<float> distance((size_t)faceCount, 0.0f);
    for (int32_t i = start; i < faceCount; ++i) {
        const uint32_t* v = faces[i].v;
        float c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = (vertices[3 * v[0] + k] + vertices[3 * v[1] + k] + vertices[3 * v[2] + k]) / 3.0f;
        // The squared distance orders as the distance does: a centre at (0, 0, 6) gives 36 and
        // goes before one at (3, 4, 0) with 25.
        float d = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
        // The sort needs a consistent comparison, which NaN would break; -1 lies below every
        // square.
        distance[(size_t)i] = std::isnan(d) ? -1.0f : d;
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return distance[(size_t)a] > distance[(size_t)b]; });
    // Which list a face belongs to: 2 flag-1 entries, 3 flag-2, 0 the rest
    // below flags 16.
    auto listOf = [](uint8_t flags) {
        return flags & SDF_ENTRY1 ? 2 : flags & SDF_ENTRY2 ? 3 : flags < 16 ? 0 : -1;
    };
    int32_t refused = 0;
    for (int list : {2, 3, 0}) {
        TriangleList& l = sortedParts[list];
        l.clear();
        for (int32_t i : order) {
            const SdfFace& f = faces[i];
            // Distance order mixes the banks within a list, so each triangle carries its own bank
            // number.
            uint32_t tag = f.bank >= 0 ? (uint32_t)f.bank : NOBANK;
            if (listOf(f.flags) == list && !l.addFace(f.v, f.uv, TRILIST_KEYS, &tag))
                ++refused;
        }
        // finish would reorder the triangles by vertex number and lose the far-to-near order.
        l.finishExpanded();
    }
    reportRefused(refused, "a sorted list");
    if (release)
        releaseFaces();
}

void SoftwareStadiumMesh::render()
{
    if (vertexCount <= 0 || !sortedParts)
        return;
    project();
    if (STADIUM_skyFlag())
        drawList(sortedParts[2]);
    drawList(sortedParts[0]);
    drawList(sortedParts[3]);
}

void SoftwareStadiumMesh::drawList(const TriangleList& list)
{
    if (!list.slots || list.triangleCount <= 0)
        return;
    for (int32_t i = 0; i < list.vertexCount; ++i) {
        // Several slots can share one mesh vertex with different u, v. Only the position is
        // renewed each frame; colour and u, v stay as finishExpanded set them.
        const float* p = projected + 4 * (size_t)list.keys[i];
        R3DVertex& s = list.slots[i];
        s.x = p[0];
        s.y = p[1];
        s.z = p[2];   // the software driver tests depth with z
        s.w = p[3];
    }
    const uint32_t* idx = list.indices;
    const uint32_t* tags = list.tags();
    for (int32_t t = 0; t < list.triangleCount; ++t, idx += 3) {
        const uint8_t codes[3] = {outcodes[list.keys[idx[0]]], outcodes[list.keys[idx[1]]],
                                  outcodes[list.keys[idx[2]]]};
        // A bit set in all three codes puts the triangle wholly outside one plane. Codes 1, 1, 1
        // are skipped; 1, 2, 4 share no bit but are not all 0, so they go to
        // R3D_drawCodedTriangle; 0, 0, 0 are drawn directly.
        if (codes[0] & codes[1] & codes[2])
            continue;
        const uint32_t tag = tags[t];
        TextureBank* bank = tag < (uint32_t)bankCount ? banks[tag] : BatchRegistry::workBank();
        DTEX_select(bank ? bank->current : nullptr);
        const R3DVertex* refs[3] = {list.slots + idx[0], list.slots + idx[1], list.slots + idx[2]};
        if (!(codes[0] | codes[1] | codes[2]))
            GLIMRA_TABLE.drawtri(refs[0], refs[1], refs[2]);
        else
            R3D_drawCodedTriangle(refs, codes);
    }
}
