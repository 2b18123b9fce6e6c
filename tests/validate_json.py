"""Validates JSON documents against a JSON Schema: validate_json.py SCHEMA FILE...

Exit status 0 when every file is valid, 1 when one is not, 77 when the jsonschema module
is missing (Debian: python3-jsonschema), which the program's tests take as a skip."""
import json
import sys

try:
    import jsonschema
except ImportError:
    sys.exit(77)

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
validator = jsonschema.Draft202012Validator(schema)
failed = False
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    for error in validator.iter_errors(document):
        print(f"{path}: {error.json_path}: {error.message}")
        failed = True
sys.exit(1 if failed else 0)
