#!/usr/bin/env python3
"""A stand-in for the office service, for the end-to-end scripts: sign-in with a two-step
code, the office calls the program makes, and every uploaded document kept in memory and
written as one JSON line to <folder>/office_docs.jsonl.

    office_stub.py <folder>

Listens on 127.0.0.1 with a port of the system's choosing, written to <folder>/office.port
once it is ready. Ends by itself when the process that started it is gone or after 300 s.
"""
import base64
import json
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = sys.argv[1]
PARENT = os.getppid()
USERS = {
    "owner@shop.in": {"password": "open sesame", "id": "u-owner", "name": "Asha Rao", "admin": True,
                      "factor": "f-owner", "code": "123456"},
    "clerk@shop.in": {"password": "clerk pw", "id": "u-clerk", "name": "Ravi Kumar", "admin": False,
                      "factor": "", "code": ""},
}
PERMS = ["view_reports", "enter_vouchers", "alter_vouchers", "delete_vouchers", "manage_masters",
         "import_data", "backup_data", "restore_data", "manage_users", "alter_company"]
lock = threading.Lock()
tokens = {}        # access or refresh token -> e-mail
companies = []     # {id, name, number, info, members: {e-mail: role}}
documents = {}     # company id -> list of documents with their revisions
revision = [0]
# OFFICE_STUB_RIVAL=1: every voucher uploaded is followed at once by another copy's version of it.
RIVAL = os.environ.get("OFFICE_STUB_RIVAL") == "1"
rivals = set()


def b64(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def session(email, level):
    user = USERS[email]
    n = len(tokens)
    access = b64(b'{"alg":"none"}') + "." + b64(json.dumps({"aal": level, "sub": user["id"]}).encode()) + ".x"
    refresh = "r%d-%s" % (n, user["id"])
    tokens[access] = email
    tokens[refresh] = email
    factors = [{"id": user["factor"], "status": "verified", "factor_type": "totp"}] if user["factor"] else []
    return {"access_token": access, "refresh_token": refresh, "expires_in": 3600,
            "user": {"id": user["id"], "email": email, "factors": factors}}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        body = json.loads(raw) if raw.strip() else {}
        with lock:
            status, value = self.route(body)
        self.reply(status, value)

    def route(self, body):
        path = self.path
        if path.startswith("/auth/v1/token?grant_type=password"):
            user = USERS.get(body.get("email"))
            if not user or user["password"] != body.get("password"):
                return 400, {"error_description": "Invalid login credentials"}
            return 200, session(body["email"], "aal1" if user["factor"] else "aal2")
        if path.startswith("/auth/v1/token?grant_type=refresh_token"):
            email = tokens.get(body.get("refresh_token"))
            if not email:
                return 400, {"error_description": "Invalid Refresh Token"}
            return 200, session(email, "aal2")
        if path.startswith("/auth/v1/factors/") and path.endswith("/challenge"):
            return 200, {"id": "challenge-1"}
        if path.startswith("/auth/v1/factors/") and path.endswith("/verify"):
            email = self.bearer()
            if not email or body.get("code") != USERS[email]["code"]:
                return 422, {"msg": "Invalid TOTP code entered"}
            return 200, session(email, "aal2")
        if path.startswith("/auth/v1/logout"):
            return 200, {}
        if path.startswith("/rpc"):
            email = tokens.get(self.headers.get("x-office-token") or "")
            if not email:
                return 401, {"message": "JWT expired"}
            return self.office(email, body)
        return 404, {"message": "no such path"}

    def bearer(self):
        value = self.headers.get("Authorization") or ""
        return tokens.get(value[len("Bearer "):]) if value.startswith("Bearer ") else None

    def office(self, email, body):
        user = USERS[email]
        action = body.get("action")
        if action == "me":
            return 200, {"user_id": user["id"], "email": email, "full_name": user["name"], "is_admin": user["admin"]}
        if action == "my_companies":
            mine = [c for c in companies if user["admin"] or email in c["members"]]
            return 200, [{"id": c["id"], "name": c["name"], "number": c["number"],
                          "role": c["members"].get(email, "admin"), "last_rev": 0, "perms": PERMS,
                          "info": c["info"]} for c in mine]
        if action == "create_company":
            c = {"id": "c-%d" % (len(companies) + 1), "name": body["p_name"], "number": 20001 + len(companies),
                 "info": body.get("p_info"), "members": {email: "owner"}}
            companies.append(c)
            documents[c["id"]] = []
            return 200, {"id": c["id"], "name": c["name"], "number": c["number"]}
        if action == "put_docs":
            docs = documents.setdefault(body["p_company"], [])
            with open(os.path.join(FOLDER, "office_docs.jsonl"), "a") as log:
                for d in body["p_docs"]:
                    revision[0] += 1
                    docs.append(dict(d, rev=revision[0]))
                    log.write(json.dumps({"company": body["p_company"], "mode": body["p_mode"], **d}) + "\n")
                    if RIVAL and d["kind"] == "voucher" and not d.get("deleted") and d["uid"] not in rivals:
                        # Another copy that had not seen this voucher saves it with twice the amounts.
                        rivals.add(d["uid"])
                        data = json.loads(json.dumps(d["data"]))
                        for entry in data.get("entries", []):
                            entry["amount"] = entry["amount"] * 2
                        data["_seen"] = "0"
                        data["_v"] = "rival"
                        revision[0] += 1
                        docs.append(dict(d, data=data, rev=revision[0]))
            return 200, revision[0]
        if action == "pull":
            newer = [d for d in documents.get(body["company"], []) if d["rev"] > int(body["since"])]
            return 200, newer[: int(body["limit"])]
        if action == "office_staff":
            return 200, [{"id": u["id"], "email": e, "full_name": u["name"], "role": "admin" if u["admin"] else "staff"}
                         for e, u in USERS.items()]
        if action == "company_users":
            c = next(c for c in companies if c["id"] == body["p_company"])
            return 200, [{"user_id": USERS[e]["id"], "email": e, "full_name": USERS[e]["name"], "role": r}
                         for e, r in c["members"].items()]
        if action == "add_member":
            c = next(c for c in companies if c["id"] == body["p_company"])
            c["members"][body["p_email"]] = body["p_role"]
            return 200, {}
        if action == "remove_member":
            c = next(c for c in companies if c["id"] == body["p_company"])
            c["members"] = {e: r for e, r in c["members"].items() if USERS[e]["id"] != body["p_user"]}
            return 200, {}
        return 400, {"message": "Unknown action " + str(action)}


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port_file = os.path.join(FOLDER, "office.port")
    with open(port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".part", port_file)
    started = time.time()
    while time.time() - started < 300 and os.getppid() == PARENT and os.path.isdir(FOLDER):
        time.sleep(0.2)
    server.shutdown()


if __name__ == "__main__":
    main()
