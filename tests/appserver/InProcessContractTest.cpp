/*
 * Runs the AppServerContractTest cases linked into this program on both engines, SQLite and
 * PostgreSQL, with createAppServer as the factory.
 */
#include "ContractSuite.h"

using namespace tarvik::appserver;
using namespace tarvik::appserver::testing;

INSTANTIATE_TEST_SUITE_P(
    InProcess, AppServerContractTest,
    ::testing::Values(ContractTarget{"Sqlite", TestEngine::Sqlite, &createAppServer},
                      ContractTarget{"Postgresql", TestEngine::Postgresql, &createAppServer}),
    targetName);
