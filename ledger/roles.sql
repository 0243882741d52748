-- The job ledger's database and roles, with the least rights each needs. Run once on the shop's
-- PostgreSQL server by a superuser; running it again changes nothing:
--
--   psql -X -v ON_ERROR_STOP=1 -U postgres -f ledger/roles.sql
--
-- It makes
--   tarnis_ledger    the database, owned by tarnis_owner, closed to everyone else;
--   tarnis_owner     a login role that owns the schema: it runs `tarnis ledger init`, nothing else;
--   tarnis_stations  a group without login, given by `tarnis ledger init --grant tarnis_stations`
--                    exactly what issuing and recording need: read the jobs, run tarnis_issue_job
--                    (the only way to a new row: the next number of the sequence, with the server's
--                    time and the given station, user and sheet), set a job file's name, size and
--                    checksum on a row that exists; no insert, no delete, no other update, nothing
--                    on the sequence, no DDL;
--   tarnis_station   a login role in that group, shared by the stations (or make one per station:
--                    CREATE ROLE station_7 LOGIN IN ROLE tarnis_stations;).
--
-- No password is set here: give each login role its own with psql's \password (it sends only a
-- hash), or use the server's certificate or peer authentication:
--   \password tarnis_owner
--   \password tarnis_station

SELECT 'CREATE ROLE tarnis_owner LOGIN'
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tarnis_owner') \gexec
SELECT 'CREATE ROLE tarnis_stations NOLOGIN'
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tarnis_stations') \gexec
SELECT 'CREATE ROLE tarnis_station LOGIN IN ROLE tarnis_stations'
WHERE NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'tarnis_station') \gexec

-- No role may make databases or roles, or act as another.
ALTER ROLE tarnis_owner NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;
ALTER ROLE tarnis_station NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS;

SELECT 'CREATE DATABASE tarnis_ledger OWNER tarnis_owner ENCODING ''UTF8'' TEMPLATE template0'
WHERE NOT EXISTS (SELECT FROM pg_database WHERE datname = 'tarnis_ledger') \gexec

REVOKE ALL ON DATABASE tarnis_ledger FROM PUBLIC;
GRANT CONNECT, TEMPORARY ON DATABASE tarnis_ledger TO tarnis_owner;
GRANT CONNECT ON DATABASE tarnis_ledger TO tarnis_stations;

\connect tarnis_ledger
-- The schema's tables are the owner's alone to make; everyone else only uses them.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
ALTER SCHEMA public OWNER TO tarnis_owner;
