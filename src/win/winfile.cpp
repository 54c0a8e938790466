// The file layer over the platform's file calls.
#include "win/winfile.h"

#include "cmn/memcopy.h"
#include "platform/file.h"
#include "platform/path.h"
#include "win/abort.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

int filelogging = 0;

// A handle is -1 minus the slot index: slot 0 is -1, slot 5 is -6. That keeps 0 free to mean no
// file.
static FILESLOT* slots = nullptr;
static int slotcount = 0;
static std::atomic<LOCK> tablelock{nullptr};
// One lock for each drive number 0 to 31; it serialises reads, writes and seeks of all files on
// that drive.
static std::atomic<LOCK> drivelocks[32];

static LOCK gettablelock()
{
    LOCK l = tablelock.load();
    if (l)
        return l;
    // Two threads may both get here. The exchange lets one lock in; the loser removes its own and
    // returns the winner's, which the failed exchange has loaded into l.
    LOCK made = createlock();
    if (!tablelock.compare_exchange_strong(l, made)) {
        removelock(made);
        return l;
    }
    return made;
}

// The drive's lock, made on first use.
static LOCK drivelock(int drive)
{
    drive &= 31;
    LOCK l = drivelocks[drive].load();
    if (l)
        return l;
    LOCK t = gettablelock();
    enterlock(t);
    // Looked up again under the table lock, since another thread may have made the lock between
    // the first look and enterlock.
    l = drivelocks[drive].load();
    if (!l) {
        l = createlock();
        drivelocks[drive] = l;
    }
    leavelock(t);
    return l;
}

// Turns a handle back into its slot; null for 0, positive handles, an index past the table or a
// slot not in use. Callers treat null as a failed call.
static FILESLOT* slotof(int32_t handle)
{
    if (!slots || handle >= 0)
        return nullptr;
    int64_t i = -1 - (int64_t)handle;
    if (i >= slotcount || !slots[i].inuse)
        return nullptr;
    return &slots[i];
}

static void closeslot(FILESLOT* s)
{
    // mapsize is set only for a view made by hmap. Memory given to filememopen has mapsize 0 and
    // is left to its owner.
    if (s->mapsize)
        plat::hunmap(s->view, s->mapsize);
    if (s->fd >= 0)
        plat::hclose(s->fd);
    s->fd = -1;
    s->view = nullptr;
    s->mapsize = 0;
    // Cleared last, once the slot holds no descriptor or view that a new owner could inherit.
    s->inuse = 0;
}

static void closeall()
{
    for (int i = 0; i < slotcount; ++i)
        if (slots[i].inuse)
            closeslot(&slots[i]);
}

static void releasetable()
{
    // The slots were built by placement new in page memory, so their destructors are run by hand
    // before the pages go. Open files must have been closed by closeall first.
    for (int i = 0; i < slotcount; ++i)
        slots[i].~FILESLOT();
    pagefree(slots);
    slots = nullptr;
    slotcount = 0;
}

void initfiletable(int count)
{
    if (count <= 0)
        count = 64;
    LOCK t = gettablelock();
    enterlock(t);
    // A second call closes every open file, so handles given out before are no longer valid.
    if (slots) {
        closeall();
        releasetable();
    }
    size_t bytes = sizeof(FILESLOT) * (size_t)count;
    void* mem = pagealloc(&bytes);
    // When the pages cannot be had, the table stays empty with slotcount 0; allocfileslot then
    // returns 0, which its callers read as full.
    if (mem) {
        slots = new (mem) FILESLOT[count]();
        slotcount = count;
    }
    leavelock(t);
}

void freefiletable()
{
    // The lock is taken out of the global before the table is torn down. A later open starts
    // afresh, as the locks and the table are made on first use.
    LOCK t = tablelock.exchange(nullptr);
    if (t)
        enterlock(t);
    if (slots) {
        closeall();
        releasetable();
    }
    for (auto& d : drivelocks) {
        LOCK l = d.exchange(nullptr);
        if (l)
            removelock(l);
    }
    if (t) {
        leavelock(t);
        removelock(t);
    }
}

// Returns a slot index, not a handle, and slotcount when no slot is free. The slot is marked in
// use under the table lock, so two threads opening files cannot get the same one.
int allocfileslot()
{
    if (!slots)
        initfiletable(64);
    LOCK t = gettablelock();
    enterlock(t);
    int i = 0;
    while (i < slotcount && slots[i].inuse)
        ++i;
    if (i < slotcount) {
        FILESLOT& s = slots[i];
        s.drive = 0;
        s.reading = 0;
        s.flags = 0;
        s.fd = -1;
        s.unit = 0;
        s.mapsize = 0;
        s.view = nullptr;
        s.position = 0;
        s.size = 0;
        s.inuse = 1;
    }
    leavelock(t);
    return i;
}

// For an open that failed: no descriptor or view is left in the slot, so only the mark has to go.
static void freeslot(FILESLOT* s)
{
    LOCK t = gettablelock();
    enterlock(t);
    s->inuse = 0;
    leavelock(t);
}

int filedisposition(uint32_t flags)
{
    // Create with truncate replaces what is there; create alone asks for a new file. Without
    // create the file has to exist, and truncate then empties it.
    if (flags & FO_CREATE)
        return flags & FO_TRUNCATE ? plat::DISP_CREATE_ALWAYS : plat::DISP_CREATE_NEW;
    return flags & FO_TRUNCATE ? plat::DISP_TRUNCATE_EXISTING : plat::DISP_OPEN_EXISTING;
}

uint32_t fileunit(uint32_t asked, uint32_t bps)
{
    if (asked == 0 || bps == 0)
        return FILE_DEFAULTUNIT;
    if (asked <= bps)
        return bps;
    // Rounds up to whole sectors in 64 bits: 5000 asked with 2048-byte sectors gives 3 sectors,
    // 6144. A result past 0x7FFFFFFF would not fit a 32-bit count, so the asked size is used
    // unrounded.
    uint64_t units = ((uint64_t)asked + bps - 1) / bps * bps;
    return units > 0x7FFFFFFF ? asked : (uint32_t)units;
}

// "X:\" for a drive number ('@' for 0, which no system has).
static std::string driveroot(int drive)
{
    return std::string(1, (char)('@' + drive)) + ":\\";
}

static void logerror(const char* what)
{
    // Reads the platform's last error, so it must be called before another platform call can
    // replace it.
    logprintf(&filelogging, 1, "[FILE] %s failed (%d)\n", what, plat::lasterror() & 0xFFFF);
}

int fileopen(const char* name, uint32_t flags, uint32_t unit, int32_t* handle)
{
    // Set before anything can fail, so a caller that ignores the result still holds the handle
    // that means no file.
    if (handle)
        *handle = 0;
    // The slot comes first because the drive number, and with it the lock to take, is kept in it.
    int i = allocfileslot();
    if (i >= slotcount)
        return 0;
    FILESLOT* s = &slots[i];
    s->flags = flags;
    s->drive = (uint8_t)pathdrive(name);
    LOCK l = drivelock(s->drive);
    enterlock(l);
    uint32_t bps = 0;
    // The sector size only serves to round the transfer unit, so a drive that does not report one
    // gets 2048 and the open goes on.
    if (!plat::drivegeometry(driveroot(s->drive), bps))
        bps = 2048;
    int fd = plat::hcreate(name ? name : "", flags & FO_READ, flags & FO_WRITE, filedisposition(flags));
    int64_t size = fd >= 0 ? plat::hsize(fd) : -1;
    if (fd >= 0 && (size < 0 || size > 0x7FFFFFFF)) {
        // Positions are 32-bit: a larger file cannot be worked on here.
        plat::hclose(fd);
        plat::setlasterror(size < 0 ? plat::lasterror() : plat::FERR_FILE_INVALID);
        fd = -1;
    }
    if (fd < 0) {
        logerror("CreateFile");
        leavelock(l);
        freeslot(s);
        return 0;
    }
    s->fd = fd;
    s->unit = fileunit(unit, bps);
    s->size = (int32_t)size;
    // A failed mapping does not fail the open: the flag is dropped and the file is read and
    // written through its descriptor. fileinfo shows the caller which it got.
    if (flags & FO_MAP) {
        void* v = plat::hmap(fd, (uint64_t)size, flags & FO_WRITE);
        if (v) {
            s->view = static_cast<uint8_t*>(v);
            s->mapsize = (uint64_t)size;
        } else {
            s->flags &= ~FO_MAP;
        }
    }
    leavelock(l);
    if (handle)
        *handle = -1 - i;
    return 1;
}

// Makes a handle over the caller's memory, which must stay valid until the handle is closed, and
// must be writable if filewrite is used on it. fd stays -1 and mapsize 0, so closing releases
// nothing.
int filememopen(const void* address, int32_t size, int drive, uint32_t unit, int32_t* handle)
{
    if (handle)
        *handle = 0;
    int i = allocfileslot();
    if (i >= slotcount)
        return 0;
    FILESLOT* s = &slots[i];
    s->drive = (uint8_t)(drive & 31);
    // The result is not needed; the call makes the drive's lock exist before the first read.
    drivelock(s->drive);
    s->flags = FO_MAP;
    s->unit = unit ? unit : FILE_DEFAULTUNIT;
    s->view = static_cast<uint8_t*>(const_cast<void*>(address));
    s->size = size < 0 ? 0 : size;
    if (handle)
        *handle = -1 - i;
    return 1;
}

int32_t fileread(int32_t handle, void* buffer, int32_t count)
{
    FILESLOT* s = slotof(handle);
    if (!s || count <= 0)
        return 0;
    LOCK l = drivelock(s->drive);
    enterlock(l);
    // filesetend can leave the position beyond a shortened file; this keeps the remaining count
    // from going negative.
    s->position = std::min(s->position, s->size);
    int32_t remaining = std::min(count, s->size - s->position);
    int32_t total = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    s->reading = 1;
    // fileabortread clears the flag from another thread. It is looked at between pieces, so an
    // aborted read returns the bytes of the pieces already done.
    while (s->reading && remaining > 0) {
        // With a unit of 2048, a read of 5000 runs as 2048, 2048 and 904 bytes.
        int32_t piece = (int32_t)std::min<uint32_t>(s->unit, (uint32_t)remaining);
        int32_t n;
        if (s->view) {
            memcpy(out, s->view + s->position, (size_t)piece);
            n = piece;
            threadsleep(0);
        } else {
            int64_t r = plat::hread(s->fd, out, (uint64_t)piece);
            // Nothing has moved yet when the platform reports the transfer pending, so the same
            // piece is tried again after a short sleep.
            if (r < 0 && plat::lasterror() == plat::FERR_IO_PENDING) {
                threadsleep(1);
                continue;
            }
            if (r < 0) {
                logerror("ReadFile");
                // An error returns 0 even if earlier pieces arrived; the position still counts
                // those.
                total = 0;
                break;
            }
            n = (int32_t)r;
        }
        s->position = std::min(s->position + n, s->size);
        total += n;
        out += n;
        // A short piece ends the read, as at the end of the file, and its bytes are counted.
        if (n < piece)
            break;
        remaining -= n;
    }
    s->reading = 0;
    leavelock(l);
    return total;
}

int32_t filewrite(int32_t handle, const void* buffer, int32_t count)
{
    FILESLOT* s = slotof(handle);
    if (!s)
        return 0;
    LOCK l = drivelock(s->drive);
    enterlock(l);
    if (s->view)
        count = std::min(count, s->size - s->position);
    else
        count = std::min(count, 0x7FFFFFFF - s->position);   // positions stay 32-bit
    int32_t total = 0;
    auto* in = static_cast<const uint8_t*>(buffer);
    int32_t remaining = count;
    while (remaining > 0) {
        int32_t piece = (int32_t)std::min<uint32_t>(s->unit, (uint32_t)remaining);
        int32_t n;
        if (s->view) {
            memcpy(s->view + s->position, in, (size_t)piece);
            n = piece;
            threadsleep(0);
        } else {
            int64_t r = plat::hwrite(s->fd, in, (uint64_t)piece);
            if (r < 0 && plat::lasterror() == plat::FERR_IO_PENDING) {
                threadsleep(1);
                continue;
            }
            if (r < 0) {
                logerror("WriteFile");
                total = 0;
                break;
            }
            n = (int32_t)r;
        }
        s->position += n;
        // Writing past the old end makes the file longer, and later seeks and reads go by this
        // size.
        if (s->position > s->size)
            s->size = s->position;
        total += n;
        in += n;
        if (n < piece)
            break;
        remaining -= n;
    }
    leavelock(l);
    return total;
}

int fileseek(int32_t handle, int32_t position)
{
    FILESLOT* s = slotof(handle);
    if (!s)
        return 0;
    LOCK l = drivelock(s->drive);
    enterlock(l);
    // A seek cannot leave the file: with size 100, position 250 becomes 100 and -5 becomes 0.
    int32_t p = std::clamp(position, 0, s->size);
    int ok = 1;
    if (!s->view) {
        int64_t r = plat::hseek(s->fd, p);
        if (r < 0) {
            logerror("SetFilePointer");
            ok = 0;
        } else {
            p = (int32_t)r;
        }
    }
    s->position = p;
    leavelock(l);
    return ok;
}

int32_t filetell(int32_t handle)
{
    FILESLOT* s = slotof(handle);
    if (!s)
        return 0;
    LOCK l = drivelock(s->drive);
    enterlock(l);
    // For a file without a view the platform's position is the true one, and the slot's copy is
    // refreshed from it.
    if (!s->view) {
        int64_t r = plat::htell(s->fd);
        if (r < 0) {
            logerror("SetFilePointer");
            r = 0;
        }
        s->position = (int32_t)r;
    }
    int32_t p = s->position;
    leavelock(l);
    return p;
}

// Ends the file where it stands now; 'position' is only where to go afterwards. Standing at 100, a
// call with 20 leaves size 100 and position 20. The result tells whether the end was set, not
// whether the seek worked. Views are refused.
int filesetend(int32_t handle, int32_t position)
{
    FILESLOT* s = slotof(handle);
    if (!s || s->view)
        return 0;
    LOCK l = drivelock(s->drive);
    enterlock(l);
    int ok = plat::hsetend(s->fd) ? 1 : 0;
    if (ok) {
        int64_t end = plat::htell(s->fd);
        if (end >= 0)
            s->size = (int32_t)end;
    } else {
        logerror("SetEndOfFile");
    }
    int64_t r = plat::hseek(s->fd, position < 0 ? 0 : position);
    if (r >= 0)
        s->position = (int32_t)r;
    leavelock(l);
    return ok;
}

int fileclose(int32_t handle)
{
    FILESLOT* s = slotof(handle);
    if (!s)
        return 0;
    // The drive lock makes the close wait for a transfer in progress. It is taken before the table
    // lock; drivelock may also take the table lock while a caller holds a drive, so the opposite
    // order could deadlock.
    LOCK l = drivelock(s->drive);
    enterlock(l);
    LOCK t = gettablelock();
    enterlock(t);
    closeslot(s);
    leavelock(t);
    leavelock(l);
    return 1;
}

int fileinfo(int32_t handle, uint32_t* flags, uint32_t* unit, int32_t* size)
{
    FILESLOT* s = slotof(handle);
    if (!s)
        return 0;
    if (flags)
        *flags = s->flags;
    if (unit)
        *unit = s->unit;
    if (size)
        *size = s->size;
    return 1;
}

void* filemapaddress(int32_t handle)
{
    FILESLOT* s = slotof(handle);
    return s ? s->view : nullptr;
}

int filedrive(int32_t handle)
{
    FILESLOT* s = slotof(handle);
    return s ? s->drive : 0;
}

int fileabortread(int32_t handle)
{
    FILESLOT* s = slotof(handle);
    if (!s)
        return 0;
    uint8_t was = 1;
    // Changes 1 to 0 in one step, so 1 is returned only if a read was running and this call
    // stopped it. The drive lock is not taken, since the reader holds it for the whole read.
    return s->reading.compare_exchange_strong(was, 0) ? 1 : 0;
}

int filelock(int32_t handle)
{
    FILESLOT* s = slotof(handle);
    if (!s)
        return 0;
    // The lock stays held after the return and covers every file on the drive, so each filelock
    // needs its fileunlock.
    enterlock(drivelock(s->drive));
    return 1;
}

int fileunlock(int32_t handle)
{
    FILESLOT* s = slotof(handle);
    if (!s)
        return 0;
    leavelock(drivelock(s->drive));
    return 1;
}

int filedelete(const char* name)
{
    if (plat::hdelete(name ? name : ""))
        return 1;
    logerror("DeleteFile");
    return 0;
}

// Copies at most size - 1 characters and ends the text.
static void copyname(char* buffer, int size, const std::string& s)
{
    if (!buffer || size <= 0)
        return;
    size_t n = std::min(s.size(), (size_t)size - 1);
    memcpy(buffer, s.data(), n);
    buffer[n] = 0;
}

int fullpathname(const char* name, char* buffer, int size)
{
    std::string full;
    if (!name || !plat::fullpath(name, full)) {
        // On failure the buffer still gets the name as it was given, so it holds usable text
        // beside the 0.
        copyname(buffer, std::min(size, FILE_MAXPATH), name ? name : "");
        return 0;
    }
    // The volume must be there to say how it stores names.
    if (plat::hasdrive(full) && plat::drivefolder(full[0]).empty()) {
        plat::setlasterror(plat::FERR_PATH_NOT_FOUND);
        logerror("GetVolumeInformation");
        copyname(buffer, std::min(size, FILE_MAXPATH), name);
        return 0;
    }
    std::string stored;
    if (plat::storedname(full, stored)) {
        size_t cut = full.find_last_of("\\/");
        // Only the last part is replaced by its stored spelling: "C:\DATA\README.TXT" may become
        // "C:\DATA\ReadMe.txt". A path ending in a separator has no last part and stays as it is.
        if (cut != std::string::npos && cut + 1 < full.size())
            full = full.substr(0, cut + 1) + stored;
    }
    copyname(buffer, size, full);
    return 1;
}

static bool issep(char c)
{
    return c == '\\' || c == '/';
}

// The root buffer must hold FILE_MAXPATH characters. "C:\a\b" gives "C:\", "\\server\share\dir"
// gives "\\server\share\", and a path without separators is copied whole.
void pathroot(const char* path, char* root)
{
    std::string p(path ? path : "");
    if (p.size() > FILE_MAXPATH - 1)
        p.resize(FILE_MAXPATH - 1);
    size_t cut = std::string::npos;
    size_t dbl = std::string::npos;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (issep(p[i]) && issep(p[i + 1])) {
            dbl = i;
            break;
        }
    if (dbl != std::string::npos) {
        // Past the server and share names, through the separator after them.
        size_t i = dbl + 2;
        for (int part = 0; part < 2 && i <= p.size(); ++part) {
            while (i < p.size() && !issep(p[i]))
                ++i;
            ++i;
        }
        // After a share name with no separator behind it, i stands one past the end, so it is cut
        // back to the length.
        cut = std::min(i, p.size());
    } else {
        size_t s = p.find_first_of("\\/");
        cut = s == std::string::npos ? p.size() : s + 1;
    }
    copyname(root, FILE_MAXPATH, p.substr(0, cut));
}

int pathdriveletter(const char* path)
{
    if (path && strchr(path, '|'))
        return 0;
    std::string full;
    // An empty or null path stands for the current directory, so its drive is found.
    if (!plat::fullpath(path && *path ? path : ".", full))
        return 0;
    if (full.size() > FILE_MAXPATH)
        full.resize(FILE_MAXPATH);
    if (full.size() >= 2 && full[1] == ':' && std::isalpha((unsigned char)full[0]))
        return std::toupper((unsigned char)full[0]);
    return 0;
}

int pathdrive(const char* path)
{
    int l = pathdriveletter(path);
    // 'A' is 65, so A to Z become 1 to 26; 0 means the path has no drive letter.
    return l ? l - 64 : 0;
}

int drivefrompath(const char* path, char* root)
{
    std::string full;
    if (!path || !plat::fullpath(path, full))
        full = plat::getcurdir();
    char r[FILE_MAXPATH];
    pathroot(full.c_str(), r);
    // The root is handed out before the drive search, so the caller gets it even when 0 is
    // returned, as for a network share.
    if (root)
        copyname(root, FILE_MAXPATH, r);
    uint32_t mask = plat::logicaldrives();
    for (int bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit)))
            continue;
        char drv[4] = {(char)('A' + bit), ':', '\\', 0};
        // Only a root of the form "D:\" can match, in either case and with either separator; bit 3
        // of the mask is D.
        if (strlen(r) == 3 && std::toupper((unsigned char)r[0]) == drv[0] && r[1] == ':' && issep(r[2]))
            return 'A' + bit;
    }
    return 0;
}

uint32_t diskfreespace(const char* root)
{
    uint64_t bytes = 0;
    if (!root || !plat::freebytes(root, bytes))
        return 0;
    // More than 32 bits can hold is reported as 0xFFFFFFFF, not wrapped to a small number. A
    // result of 0 can also mean the query failed.
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)bytes;
}

void setdirectory(const char* path)
{
    if (!path || !plat::setcurdir(path)) {
        ABORTPOS();
        fatalabort("setdirectory - FAILED ON '%s'\n", path ? path : "");
    }
}

void getdirectory(char* buffer)
{
    std::string cur = plat::getcurdir();
    // The buffer must hold 512 characters, so 511 is the longest path that fits with its end.
    if (cur.empty() || cur.size() > 511) {
        ABORTPOS();
        fatalabort("getdirectory - FAILED TO FETCH, OR WAS TOO LONG (%d CHAR).\n", (int)cur.size());
        if (buffer)
            buffer[0] = 0;
        return;
    }
    copyname(buffer, 512, cur);
}

static void fillfind(FINDREC* rec, const plat::FindEntry& e)
{
    rec->attributes = e.directory ? 0x10 : 0x80;
    rec->size = (uint32_t)e.size;
    copyname(rec->name, FILE_MAXPATH, e.name);
}

int filefindfirst(const char* pattern, FINDREC* rec)
{
    plat::FindEntry e;
    void* s = plat::findfirst(pattern ? pattern : "", e);
    // Stored even when null, so filefindclose may follow a search that found nothing.
    rec->search = s;
    if (!s)
        return 0;
    fillfind(rec, e);
    return 1;
}

int filefindnext(FINDREC* rec)
{
    plat::FindEntry e;
    // At the end the record keeps its last entry and the search stays open until filefindclose.
    if (!plat::findnext(rec->search, e))
        return 0;
    fillfind(rec, e);
    return 1;
}

void filefindclose(FINDREC* rec)
{
    if (rec->search)
        plat::findclose(rec->search);
    // Cleared so that a second close does nothing.
    rec->search = nullptr;
}
