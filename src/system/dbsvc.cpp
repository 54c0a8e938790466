// The football database's entries for the shell.
#include "system/dbsvc.h"

DatabaseServices dbservices = {};

bool dbsvc_present()
{
    return dbservices.FCDB_init && dbservices.FCDB_attachImages && dbservices.FCLG_buildIndex;
}
