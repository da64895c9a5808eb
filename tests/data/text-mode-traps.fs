FirstName: 
LastName: 
E-mail: 
Telephone: 
Company: 
Address1: 
Address2: 
CityStateZip: 
Date: 
PicData: 8 2 8
Image: 8 2 8

001a1a0d0d0a0aff0a1a0d0a0d410d1a
